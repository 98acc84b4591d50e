import { useEffect, useState } from "react";
import { toDateKey } from "../../model/calendar/calendarDates";

/** Today's local date key, renewed at each local midnight while the caller lives. */
export function useTodayKey(): string {
  const [todayKey, setTodayKey] = useState(() => toDateKey(new Date()));
  useEffect(() => {
    const now = new Date();
    const nextMidnight = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
    // A little past midnight, so a timer that fires a hair early still sees the new day.
    const timeout = setTimeout(
      () => setTodayKey(toDateKey(new Date())),
      nextMidnight.getTime() - now.getTime() + 50,
    );
    return () => clearTimeout(timeout);
  }, [todayKey]);
  return todayKey;
}
