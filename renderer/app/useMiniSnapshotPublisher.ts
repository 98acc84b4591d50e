// The main page's side of the link with the mini window: a snapshot after
// every change of either store and on every request, and the mini window's
// buttons carried out on the timer.
import { useEffect } from "react";
import { useDataStore } from "../data/dataStore";
import { useTimerStore } from "../timer/useTimerStore";
import { subscribe } from "./bridges/subscription";
import type { MiniAction } from "./bridges/types";
import { windowBridge } from "./bridges/windowBridge";
import { buildMiniSnapshot } from "./miniSnapshot";
import { toggleTimer } from "./timerToggle";

function publish(): void {
  const snapshot = buildMiniSnapshot(useTimerStore.getState(), useDataStore.getState(), Date.now());
  void windowBridge.publishMiniSnapshot(snapshot);
}

function perform(action: MiniAction): void {
  const timer = useTimerStore.getState();
  if (action?.type === "toggle") toggleTimer(timer);
  else if (action?.type === "skip") timer.skipPhase();
  // The engine turns an unknown category into "otra".
  else timer.recordDistraction(action?.category);
}

export function useMiniSnapshotPublisher(): void {
  useEffect(() => {
    if (windowBridge.isMiniWindow()) return undefined;
    const stopTimer = useTimerStore.subscribe(publish);
    const stopData = useDataStore.subscribe(publish);
    const stopActions = subscribe(windowBridge.onMiniAction, perform);
    const stopRequests = subscribe(windowBridge.onMiniRequest, publish);
    publish();
    return () => {
      stopTimer();
      stopData();
      stopActions();
      stopRequests();
    };
  }, []);
}
