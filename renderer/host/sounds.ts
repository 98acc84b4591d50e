// Phase-end tones, synthesised when played: no sound files. The page keeps
// one audio context for all tones, made on first use and never closed.
import { voicesOf } from "../model/timer/tones";

export const DEFAULT_TONE = "bell";
export const DEFAULT_VOLUME = 0.8;
/** Exponential ramps cannot reach 0; this is silence for the ear. */
const ENVELOPE_FLOOR = 0.0001;

type AudioContextConstructor = new () => AudioContext;

declare global {
  interface Window {
    webkitAudioContext?: AudioContextConstructor;
  }
}

/** The page's audio interface: the standard constructor or the older prefixed one. */
function pageAudioConstructor(): AudioContextConstructor | undefined {
  if (typeof window === "undefined") return undefined;
  return window.AudioContext ?? window.webkitAudioContext;
}

/** Volume held to 0..1; a value that is not a finite number plays at the default. */
export function effectiveVolume(volume: unknown): number {
  if (typeof volume !== "number" || !Number.isFinite(volume)) return DEFAULT_VOLUME;
  return Math.min(1, Math.max(0, volume));
}

export interface SoundPlayer {
  getAudioContext(): AudioContext | undefined;
  playSound(tone?: string, volume?: number): void;
}

export function createSoundPlayer(
  resolveConstructor: () => AudioContextConstructor | undefined = pageAudioConstructor,
): SoundPlayer {
  let context: AudioContext | undefined;

  function getAudioContext(): AudioContext | undefined {
    if (!context) {
      const Constructor = resolveConstructor();
      if (!Constructor) return undefined;
      try {
        context = new Constructor();
      } catch (error) {
        // Retried at the next tone; the phase end itself must go on.
        console.warn("No se pudo crear el contexto de audio:", error);
        return undefined;
      }
    }
    // A context made before any user gesture starts suspended under autoplay
    // rules; asking costs nothing when it is already running.
    if (context.state === "suspended") {
      context.resume().catch(() => undefined);
    }
    return context;
  }

  function playSound(tone: string = DEFAULT_TONE, volume: number = DEFAULT_VOLUME): void {
    const audio = getAudioContext();
    if (!audio) return;
    const master = audio.createGain();
    master.gain.setValueAtTime(effectiveVolume(volume), audio.currentTime);
    master.connect(audio.destination);

    const t0 = audio.currentTime;
    for (const voice of voicesOf(tone)) {
      const start = t0 + voice.start;
      const end = start + voice.duration;
      const oscillator = audio.createOscillator();
      const envelope = audio.createGain();
      oscillator.type = voice.waveform;
      oscillator.frequency.setValueAtTime(voice.frequency, start);
      envelope.gain.setValueAtTime(voice.peak, start);
      envelope.gain.exponentialRampToValueAtTime(ENVELOPE_FLOOR, end);
      oscillator.connect(envelope);
      envelope.connect(master);
      oscillator.start(start);
      oscillator.stop(end);
    }
  }

  return { getAudioContext, playSound };
}

const pagePlayer = createSoundPlayer();

/** The page's audio context, made on first use; undefined where there is none. */
export const getAudioContext = pagePlayer.getAudioContext;
/** Schedules a phase-end tone and returns at once. */
export const playSound = pagePlayer.playSound;
