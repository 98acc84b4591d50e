// The engine's ticks while a phase runs. Shown, the page ticks once a second,
// just after the running stretch reaches its next whole second, so the clock
// changes when it should and the page wakes no more often than the time it
// shows. Hidden (minimized, closed to the tray, behind the mini window), it
// ticks only at heartbeat marks and at the end of a countdown: the host
// counts the title on by itself meanwhile. The engine reads the wall clock on
// each tick, so a late or missed tick loses nothing.
//
// The status is followed through the store rather than through a render:
// the root draws the whole page, and a phase's end must not draw it again.
import { useEffect } from "react";
import { msUntilNextTick, TICK_MARGIN_MS } from "../model/timer/clock";
import { useTimerStore } from "../state/useTimerStore";

/** Ticks the engine until stopped; the caller stops it when the phase stops running. */
function tickWhileRunning(): () => void {
  let active = true;
  let timeout: ReturnType<typeof setTimeout> | undefined;
  const schedule = () => {
    clearTimeout(timeout);
    const hidden = document.visibilityState === "hidden";
    timeout = setTimeout(
      () => {
        useTimerStore.getState().tick();
        if (active) schedule();
      },
      msUntilNextTick(useTimerStore.getState(), Date.now(), hidden) + TICK_MARGIN_MS,
    );
  };
  // A page shown again goes back to a tick a second at once; one hidden
  // goes over to the longer wait after its next tick.
  document.addEventListener("visibilitychange", schedule);
  schedule();
  return () => {
    active = false;
    clearTimeout(timeout);
    document.removeEventListener("visibilitychange", schedule);
  };
}

export function useTimerTicks(): void {
  useEffect(() => {
    let stopTicks: (() => void) | null = null;
    const follow = (running: boolean) => {
      if (running && stopTicks === null) stopTicks = tickWhileRunning();
      else if (!running && stopTicks !== null) {
        stopTicks();
        stopTicks = null;
      }
    };
    follow(useTimerStore.getState().status === "running");
    const stopFollowing = useTimerStore.subscribe((state, previous) => {
      if (state.status !== previous.status) follow(state.status === "running");
    });
    return () => {
      stopFollowing();
      follow(false);
    };
  }, []);
}
