import { useAnnouncement } from "../state/announcer";

/**
 * The page's one polite live region. It is visually hidden, and it is in
 * the page from the start: a region that appears with its first message is
 * not heard by every screen reader. Each message is a node of its own, so
 * a message repeated is read again.
 */
export function LiveRegion() {
  const { text, serial } = useAnnouncement();
  return (
    <div
      role="status"
      aria-live="polite"
      aria-atomic="true"
      className="sr-only"
      // A modal dialog makes the page behind it inert; this must still be heard.
      data-stays-live=""
    >
      {serial > 0 && <span key={serial}>{text}</span>}
    </div>
  );
}
