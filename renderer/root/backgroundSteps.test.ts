import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { backgroundMotionAttribute } from "./backgroundMotion";
import {
  advanceAnimations,
  smallLayerTargets,
  softLayerTargets,
  softwareRenderingAttribute,
  stepBackgroundMotion,
} from "./backgroundSteps";

describe("advanceAnimations", () => {
  it("moves each animation on from where it is and leaves idle ones alone", () => {
    const animations = [{ currentTime: 0 }, { currentTime: 17_950 }, { currentTime: null }];
    advanceAnimations(animations, 166.5);
    expect(animations.map((animation) => animation.currentTime)).toEqual([166.5, 18_116.5, null]);
    advanceAnimations(animations, 0);
    advanceAnimations(animations, Number.NaN);
    expect(animations[0].currentTime).toBe(166.5);
  });
});

describe("stepBackgroundMotion", () => {
  let blob: HTMLElement;
  let timerView: HTMLElement;
  let animations: { currentTime: number; effect: { target: Element } }[];

  const setMotion = (motion: "running" | "paused") =>
    document.documentElement.setAttribute(backgroundMotionAttribute, motion);
  const times = () => animations.map((animation) => animation.currentTime);

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "performance"] });
    document.body.innerHTML =
      '<div class="mesh-background"><div class="mesh-blob"></div></div><main></main>';
    blob = document.querySelector(".mesh-blob")!;
    timerView = document.querySelector("main")!;
    animations = [
      { currentTime: 1000, effect: { target: blob } },
      { currentTime: 1000, effect: { target: timerView } },
    ];
    Object.defineProperty(document, "getAnimations", {
      configurable: true,
      value: () => animations,
    });
  });

  afterEach(() => {
    vi.useRealTimers();
    delete (document as { getAnimations?: unknown }).getAnimations;
    document.documentElement.removeAttribute(backgroundMotionAttribute);
    document.body.innerHTML = "";
  });

  it("moves only the background, by the time that passed while it may move", async () => {
    setMotion("running");
    const stop = stepBackgroundMotion(window, [
      { targets: ".mesh-background *", stepsPerSecond: 4 },
    ]);
    expect(document.documentElement.hasAttribute(softwareRenderingAttribute)).toBe(true);

    vi.advanceTimersByTime(1000);
    expect(times()).toEqual([2000, 1000]);

    setMotion("paused");
    await Promise.resolve(); // the attribute's observer runs as a microtask
    vi.advanceTimersByTime(5000);
    expect(times()).toEqual([2000, 1000]);

    setMotion("running");
    await Promise.resolve();
    vi.advanceTimersByTime(500);
    expect(times()).toEqual([2500, 1000]);

    stop();
    expect(document.documentElement.hasAttribute(softwareRenderingAttribute)).toBe(false);
    vi.advanceTimersByTime(1000);
    expect(times()).toEqual([2500, 1000]);
  });

  it("moves the soft layers and the small ones each at its own rate, each once", () => {
    const bubble = document.createElement("i");
    document.querySelector(".mesh-background")!.append(bubble);
    animations.push({ currentTime: 1000, effect: { target: bubble } });
    const drawn: number[] = [];
    setMotion("running");
    const stop = stepBackgroundMotion(window, [
      { targets: softLayerTargets, stepsPerSecond: 1, afterStep: () => drawn.push(times()[0]) },
      { targets: smallLayerTargets, stepsPerSecond: 4 },
    ]);

    vi.advanceTimersByTime(500);
    expect(times()).toEqual([1000, 1000, 1500]);
    expect(drawn).toEqual([]);

    vi.advanceTimersByTime(500);
    expect(times()).toEqual([2000, 1000, 2000]);
    expect(drawn).toEqual([2000]);
    stop();
  });

  it("wakes nobody while the background may not move", () => {
    setMotion("paused");
    const stop = stepBackgroundMotion();
    expect(vi.getTimerCount()).toBe(0);
    stop();
  });
});
