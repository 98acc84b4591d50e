// The clock the timer's views show: hours only from one hour on.

/** "59:59" below an hour, "01:02:05" from an hour on; negative counts read as 0. */
export function formatClock(totalSec: number): string {
  const seconds = Number.isFinite(totalSec) ? Math.max(0, Math.floor(totalSec)) : 0;
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  const rest = seconds % 60;
  const two = (value: number) => String(value).padStart(2, "0");
  return hours > 0 ? `${two(hours)}:${two(minutes)}:${two(rest)}` : `${two(minutes)}:${two(rest)}`;
}
