import { PoliteRegion } from "../kit/PoliteRegion";
import { useAnnouncement } from "../state/announcer";

/**
 * The page's one polite live region. It is visually hidden, and it is in
 * the page from the start: a region that appears with its first message is
 * not heard by every screen reader. It is laid anew, empty, when a modal
 * dialog closes (`renewLiveRegion`).
 */
export function LiveRegion() {
  const { text, serial, renewals, renewedAt } = useAnnouncement();
  // A modal dialog makes the page behind it inert; this must still be heard.
  return <PoliteRegion key={renewals} text={text} serial={serial} after={renewedAt} staysLive />;
}
