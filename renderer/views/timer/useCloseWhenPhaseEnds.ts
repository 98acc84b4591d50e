import { useEffect, useRef } from "react";
import { useTimerStore } from "../../state/useTimerStore";

/**
 * Calls `close` when the phase that was running or paused as the question
 * opened comes to an end (completed, skipped, cancelled or replaced). Every
 * end passes through idle, even when the next phase starts by itself in the
 * same step, so the store is watched change by change rather than by what a
 * render happens to see.
 */
export function useCloseWhenPhaseEnds(isOpen: boolean, close: () => void): void {
  const closeRef = useRef(close);
  useEffect(() => {
    closeRef.current = close;
  });

  useEffect(() => {
    if (!isOpen) return undefined;
    if (useTimerStore.getState().status === "idle") {
      closeRef.current();
      return undefined;
    }
    return useTimerStore.subscribe((state) => {
      if (state.status === "idle") closeRef.current();
    });
  }, [isOpen]);
}
