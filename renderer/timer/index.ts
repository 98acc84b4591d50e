export { useTimerStore, pageTimerDeps } from "./useTimerStore";
export {
  createTimerStore,
  phaseEndTexts,
  MIN_RECORDED_SEC,
  type TimerStoreHook,
} from "./timerStore";
export { playSound, getAudioContext, createSoundPlayer } from "./sounds";
export { formatClock, timerTitle } from "./title";
export type { TimerState, TimerActions, TimerStore } from "./types";
export type { TimerDeps, TimerDataStore, TimerDataState } from "./deps";
