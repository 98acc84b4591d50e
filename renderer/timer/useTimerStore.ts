// The application's timer engine, wired to the real data store, bridges and
// tones. Only the main window's page drives it; the mini window's copy stays
// idle and shows the snapshots it receives instead.
import { systemBridge } from "../app/bridges/systemBridge";
import { windowBridge } from "../app/bridges/windowBridge";
import { useDataStore } from "../data/dataStore";
import type { TimerDeps } from "./deps";
import { playSound } from "./sounds";
import { createTimerStore } from "./timerStore";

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

export const useTimerStore = createTimerStore(pageTimerDeps());
