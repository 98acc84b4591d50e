/**
 * Whether a key press is Tab's. The engine gives Shift+Tab as the toolkit's
 * left tab, whose `key` is "Unidentified"; its code and key code are Tab's.
 */
export function isTabKey(event: { key: string; code: string; keyCode: number }): boolean {
  return event.key === "Tab" || event.code === "Tab" || event.keyCode === 9;
}
