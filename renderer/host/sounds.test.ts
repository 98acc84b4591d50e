import { describe, expect, it, vi } from "vitest";
import { createSoundPlayer, effectiveVolume } from "./sounds";

// A stand-in for the webview's audio interface that records every node and
// every scheduled change.
class FakeParam {
  events: [string, number, number][] = [];
  setValueAtTime(value: number, time: number) {
    this.events.push(["set", value, time]);
  }
  exponentialRampToValueAtTime(value: number, time: number) {
    this.events.push(["ramp", value, time]);
  }
}

class FakeNode {
  connections: unknown[] = [];
  connect(target: unknown) {
    this.connections.push(target);
  }
}

class FakeGain extends FakeNode {
  gain = new FakeParam();
}

class FakeOscillator extends FakeNode {
  type = "sine";
  frequency = new FakeParam();
  startedAt: number | undefined;
  stoppedAt: number | undefined;
  start(time: number) {
    this.startedAt = time;
  }
  stop(time: number) {
    this.stoppedAt = time;
  }
}

class FakeAudioContext {
  static made: FakeAudioContext[] = [];
  state = "running";
  currentTime = 10;
  destination = { kind: "destination" };
  gains: FakeGain[] = [];
  oscillators: FakeOscillator[] = [];
  resume = vi.fn(() => Promise.resolve());
  constructor() {
    FakeAudioContext.made.push(this);
  }
  createGain() {
    const node = new FakeGain();
    this.gains.push(node);
    return node;
  }
  createOscillator() {
    const node = new FakeOscillator();
    this.oscillators.push(node);
    return node;
  }
}

function player() {
  FakeAudioContext.made = [];
  const sounds = createSoundPlayer(() => FakeAudioContext as unknown as new () => AudioContext);
  const context = () => FakeAudioContext.made[0];
  /** Voices as [waveform, frequency, start, peak, end], relative to the tone's start. */
  const voices = (from = 0) =>
    context()
      .oscillators.slice(from)
      .map((oscillator) => {
        const envelope = context().gains.find((gain) => oscillator.connections.includes(gain))!;
        const [, peak, start] = envelope.gain.events[0];
        const [kind, floor, end] = envelope.gain.events[1];
        expect([kind, floor]).toEqual(["ramp", 0.0001]);
        expect(oscillator.frequency.events[0][2]).toBe(start);
        expect([oscillator.startedAt, oscillator.stoppedAt]).toEqual([start, end]);
        return [
          oscillator.type,
          oscillator.frequency.events[0][1],
          +(start - 10).toFixed(3),
          peak,
          +(end - start).toFixed(3),
        ];
      });
  return { sounds, context, voices };
}

describe("phase-end tones", () => {
  it.each([
    [
      "bell",
      [
        ["sine", 528, 0, 0.6, 1.8],
        ["sine", 1056, 0, 0.25, 1.2],
        ["sine", 1584, 0, 0.15, 0.8],
      ],
    ],
    [
      "marimba",
      [
        ["triangle", 440, 0, 0.7, 0.6],
        ["triangle", 659.25, 0.12, 0.7, 0.6],
      ],
    ],
    [
      "digital",
      [
        ["sine", 880, 0, 0.4, 0.18],
        ["sine", 1174.66, 0.08, 0.4, 0.18],
      ],
    ],
    [
      "soft",
      [
        ["sine", 261.63, 0, 0.18, 2],
        ["sine", 329.63, 0, 0.18, 2],
        ["sine", 392, 0, 0.18, 2],
        ["sine", 493.88, 0, 0.18, 2],
      ],
    ],
    [
      "gong",
      [
        ["sine", 261.63, 0, 0.18, 2],
        ["sine", 329.63, 0, 0.18, 2],
        ["sine", 392, 0, 0.18, 2],
        ["sine", 493.88, 0, 0.18, 2],
      ],
    ],
    [
      "toString",
      [
        ["sine", 261.63, 0, 0.18, 2],
        ["sine", 329.63, 0, 0.18, 2],
        ["sine", 392, 0, 0.18, 2],
        ["sine", 493.88, 0, 0.18, 2],
      ],
    ],
  ])("%s plays its voices through one master gain", (tone, expected) => {
    const { sounds, context, voices } = player();
    sounds.playSound(tone, 0.5);
    expect(voices()).toEqual(expected);
    const master = context().gains[0];
    expect(master.connections).toEqual([context().destination]);
    expect(
      context()
        .gains.slice(1)
        .every((gain) => gain.connections[0] === master),
    ).toBe(true);
  });

  it("plays the bell at 0.8 when called without arguments", () => {
    const { sounds, context, voices } = player();
    sounds.playSound();
    expect(context().gains[0].gain.events).toEqual([["set", 0.8, 10]]);
    expect(voices().map((voice) => voice[1])).toEqual([528, 1056, 1584]);
  });

  it.each([
    [1.5, 1],
    [-0.2, 0],
    [0.35, 0.35],
    [Number.NaN, 0.8],
    [Number.POSITIVE_INFINITY, 0.8],
    ["0.5", 0.8],
  ])("volume %s plays at %s and still builds the voices", (volume, expected) => {
    expect(effectiveVolume(volume)).toBe(expected);
    const { sounds, context } = player();
    sounds.playSound("digital", volume as number);
    expect(context().gains[0].gain.events[0][1]).toBe(expected);
    expect(context().oscillators).toHaveLength(2);
  });

  it("makes one context for every tone and mixes overlapping tones", () => {
    const { sounds, context, voices } = player();
    sounds.playSound("bell", 1);
    context().currentTime = 10.5;
    sounds.playSound("marimba", 1);
    expect(FakeAudioContext.made).toHaveLength(1);
    const masters = context().gains.filter((gain) => gain.connections[0] === context().destination);
    expect(masters).toHaveLength(2);
    expect(voices(3).map((voice) => voice[2])).toEqual([0.5, 0.62]);
  });

  it("asks a suspended context to resume at every call without waiting", () => {
    const { sounds, context } = player();
    sounds.playSound("bell");
    context().state = "suspended";
    context().resume.mockReturnValue(Promise.reject(new Error("no gesture")));
    sounds.playSound("bell");
    sounds.playSound("bell");
    expect(context().resume).toHaveBeenCalledTimes(2);
    expect(context().oscillators).toHaveLength(9);
  });

  it("does nothing without an audio interface, and retries after a failed creation", () => {
    expect(() => createSoundPlayer(() => undefined).playSound("bell")).not.toThrow();

    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    let fail = true;
    const Flaky = function (this: unknown) {
      if (fail) throw new Error("too many contexts");
      return new FakeAudioContext();
    } as unknown as new () => AudioContext;
    FakeAudioContext.made = [];
    const sounds = createSoundPlayer(() => Flaky);
    expect(sounds.getAudioContext()).toBeUndefined();
    expect(warn).toHaveBeenCalledOnce();
    fail = false;
    sounds.playSound("bell");
    expect(FakeAudioContext.made[0].oscillators).toHaveLength(3);
  });

  it.each(["AudioContext", "webkitAudioContext"] as const)(
    "the page's player makes one context from %s",
    async (name) => {
      vi.resetModules();
      FakeAudioContext.made = [];
      vi.stubGlobal("AudioContext", undefined);
      vi.stubGlobal(name, FakeAudioContext);
      const page = await import("./sounds");
      page.playSound("digital", 1);
      page.playSound("digital", 1);
      expect(FakeAudioContext.made).toHaveLength(1);
      expect(page.getAudioContext()).toBe(FakeAudioContext.made[0]);
      expect(FakeAudioContext.made[0].oscillators).toHaveLength(4);
      vi.unstubAllGlobals();
    },
  );
});
