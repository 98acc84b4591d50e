// The application's timer engine, wired to the real data store, bridges and
// tones. Only the main window's page drives it; the mini window's copy stays
// idle and shows the snapshots it receives instead.
import { systemBridge } from "../host/bridges/systemBridge";
import { windowBridge } from "../host/bridges/windowBridge";
import { playSound } from "../host/sounds";
import type { TimerDeps } from "../model/timer/deps";
import { createTimerStore } from "../model/timer/timerStore";
import { boundHook } from "./boundHook";
import { useDataStore } from "./dataStore";

export function pageTimerDeps(): TimerDeps {
  return {
    data: useDataStore,
    setTitle: (title, clock) => windowBridge.setTitle(title, clock),
    notify: (title, body) => systemBridge.notify(title, body),
    playSound: (tone, volume) => playSound(tone, volume),
    now: () => Date.now(),
    randomUUID: () => crypto.randomUUID(),
  };
}

export const useTimerStore = boundHook(createTimerStore(pageTimerDeps()));
