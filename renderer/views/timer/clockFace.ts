// The clock in the timer's ring. Unlike the window title, which never folds
// minutes into hours, the ring has room for hours and shows them from one
// hour on.

function twoDigits(value: number): string {
  return String(value).padStart(2, "0");
}

/** "01:02:05" from one hour on, "59:59" below; negative or unreadable values read as 0. */
export function formatRingClock(totalSec: number): string {
  const seconds = Number.isFinite(totalSec) ? Math.max(0, Math.floor(totalSec)) : 0;
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  const rest = seconds % 60;
  return hours > 0
    ? `${twoDigits(hours)}:${twoDigits(minutes)}:${twoDigits(rest)}`
    : `${twoDigits(minutes)}:${twoDigits(rest)}`;
}
