// The four phase-end tones as voices: one oscillator with its own decaying
// envelope each. Pitches are equal-tempered with A at 440 Hz.
import type { SoundTone } from "../types";

export interface Voice {
  waveform: OscillatorType;
  frequency: number;
  /** Seconds after the tone begins. */
  start: number;
  /** Gain of the voice before the master gain. */
  peak: number;
  /** Seconds until the envelope has died away. */
  duration: number;
}

const sine = (frequency: number, start: number, peak: number, duration: number): Voice => ({
  waveform: "sine",
  frequency,
  start,
  peak,
  duration,
});

export const toneVoices: Readonly<Record<SoundTone, readonly Voice[]>> = {
  // A 528 Hz fundamental with its second and third harmonics, each shorter and softer.
  bell: [sine(528, 0, 0.6, 1.8), sine(1056, 0, 0.25, 1.2), sine(1584, 0, 0.15, 0.8)],
  // Two rising notes, A4 then E5.
  marimba: [
    { waveform: "triangle", frequency: 440, start: 0, peak: 0.7, duration: 0.6 },
    { waveform: "triangle", frequency: 659.25, start: 0.12, peak: 0.7, duration: 0.6 },
  ],
  // Two short rising beeps, A5 then D6.
  digital: [sine(880, 0, 0.4, 0.18), sine(1174.66, 0.08, 0.4, 0.18)],
  // A C major seventh chord struck at once.
  soft: [
    sine(261.63, 0, 0.18, 2),
    sine(329.63, 0, 0.18, 2),
    sine(392, 0, 0.18, 2),
    sine(493.88, 0, 0.18, 2),
  ],
};

export function voicesOf(tone: string): readonly Voice[] {
  return Object.prototype.hasOwnProperty.call(toneVoices, tone)
    ? toneVoices[tone as SoundTone]
    : toneVoices.soft;
}
