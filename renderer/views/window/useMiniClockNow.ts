// The moment the mini window's clock is read at. A running snapshot is
// counted on by the whole second from the moment its elapsed time was true,
// so the card is drawn again just after each such second, and only while the
// window is visible: a hidden or idle mini window keeps no timer at all.
import { useEffect, useState } from "react";
import type { MiniSnapshot } from "../../model/messages";
import { msUntilNextSecond, TICK_MARGIN_MS } from "../../model/timer/clock";

export function useMiniClockNow(snapshot: MiniSnapshot | null): number {
  const [now, setNow] = useState(() => Date.now());
  const running = snapshot?.status === "running";
  const anchor = snapshot?.updatedAt;

  useEffect(() => {
    // A new snapshot is read at once.
    setNow(Date.now());
    if (!running || typeof anchor !== "number") return undefined;
    let timeout: ReturnType<typeof setTimeout> | undefined;
    const schedule = () => {
      clearTimeout(timeout);
      timeout = undefined;
      if (document.visibilityState === "hidden") return;
      timeout = setTimeout(
        () => {
          setNow(Date.now());
          schedule();
        },
        msUntilNextSecond(anchor, Date.now()) + TICK_MARGIN_MS,
      );
    };
    const onVisibilityChange = () => {
      setNow(Date.now());
      schedule();
    };
    document.addEventListener("visibilitychange", onVisibilityChange);
    schedule();
    return () => {
      document.removeEventListener("visibilitychange", onVisibilityChange);
      clearTimeout(timeout);
    };
  }, [running, anchor]);

  return now;
}
