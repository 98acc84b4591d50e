// Today's local date for the views that show "today" (the daily goal, the
// calendar's highlighted day, the statistics' today and this week).
import { useEffect, useState } from "react";
import { toDateKey } from "../model/calendar/calendarDates";

/**
 * The longest wait between two looks at the clock while the page is shown.
 * A timer armed for midnight alone is not enough: the web view's timers do
 * not count the time the machine sleeps, so one armed at 22:00 for midnight
 * fires hours after a wake-up at 08:00; and a change of time zone moves the
 * date without any midnight.
 */
export const TODAY_CHECK_MS = 60_000;

/** A little past midnight, so a timer that fires a hair early still sees the new day. */
const MIDNIGHT_MARGIN_MS = 50;

function msUntilNextMidnight(now: Date): number {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  return next.getTime() - now.getTime() + MIDNIGHT_MARGIN_MS;
}

/**
 * Today's local date key, worked out from the clock again whenever it may
 * have changed: when the page is shown again or its window gets the focus
 * (a wake-up), at midnight, and at least once a minute while shown (a change
 * of time zone). A hidden page shows no date and sets no timer; it looks
 * again when it is shown.
 */
export function useTodayKey(): string {
  const [todayKey, setTodayKey] = useState(() => toDateKey(new Date()));
  useEffect(() => {
    let timeout: ReturnType<typeof setTimeout> | undefined;
    const look = () => {
      clearTimeout(timeout);
      timeout = undefined;
      const now = new Date();
      // The same key again changes nothing: React keeps the state as it is.
      setTodayKey(toDateKey(now));
      if (document.visibilityState === "hidden") return;
      timeout = setTimeout(look, Math.min(TODAY_CHECK_MS, msUntilNextMidnight(now)));
    };
    look();
    document.addEventListener("visibilitychange", look);
    window.addEventListener("focus", look);
    return () => {
      clearTimeout(timeout);
      document.removeEventListener("visibilitychange", look);
      window.removeEventListener("focus", look);
    };
  }, []);
  return todayKey;
}
