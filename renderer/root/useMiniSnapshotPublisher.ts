// The main page's side of the link with the mini window: a snapshot after
// every change of either store that the mini window would show, one on every
// request, and the mini window's buttons carried out on the timer. A running
// clock alone sends nothing: the mini window counts it on by itself.
import { useEffect } from "react";
import { useDataStore } from "../state/dataStore";
import { useTimerStore } from "../state/useTimerStore";
import { subscribe } from "../host/bridges/subscription";
import { windowBridge } from "../host/bridges/windowBridge";
import { readMiniAction } from "./miniAction";
import type { MiniSnapshot } from "../model/messages";
import { buildMiniSnapshot, sameMiniReading } from "./miniSnapshot";
import { toggleTimer } from "../model/timer/timerToggle";

let published: MiniSnapshot | null = null;

function publish(): void {
  published = buildMiniSnapshot(useTimerStore.getState(), useDataStore.getState(), Date.now());
  void windowBridge.publishMiniSnapshot(published);
}

function publishChange(): void {
  const nowMs = Date.now();
  const snapshot = buildMiniSnapshot(useTimerStore.getState(), useDataStore.getState(), nowMs);
  if (sameMiniReading(published, snapshot, nowMs)) return;
  published = snapshot;
  void windowBridge.publishMiniSnapshot(snapshot);
}

function perform(payload: unknown): void {
  const action = readMiniAction(payload);
  if (!action) return;
  const timer = useTimerStore.getState();
  if (action.type === "toggle") toggleTimer(timer);
  else if (action.type === "skip") timer.skipPhase();
  else timer.recordDistraction(action.category);
}

export function useMiniSnapshotPublisher(): void {
  useEffect(() => {
    if (windowBridge.isMiniWindow()) return undefined;
    const stopTimer = useTimerStore.subscribe(publishChange);
    const stopData = useDataStore.subscribe(publishChange);
    const stopActions = subscribe(windowBridge.onMiniAction, perform);
    const stopRequests = subscribe(windowBridge.onMiniRequest, publish);
    // The light or dark mode lives on the document element, set after the
    // settings change or when the system's changes: follow it there.
    const modeWatch = new MutationObserver(publishChange);
    modeWatch.observe(document.documentElement, { attributes: true, attributeFilter: ["class"] });
    publish();
    return () => {
      stopTimer();
      stopData();
      stopActions();
      stopRequests();
      modeWatch.disconnect();
      published = null;
    };
  }, []);
}
