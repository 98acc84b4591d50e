import { PoliteRegion } from "../kit/PoliteRegion";
import { useAnnouncement } from "../state/announcer";

/**
 * The page's one polite live region. It is visually hidden, and it is in
 * the page from the start: a region that appears with its first message is
 * not heard by every screen reader.
 */
export function LiveRegion() {
  const { text, serial } = useAnnouncement();
  // A modal dialog makes the page behind it inert; this must still be heard.
  return <PoliteRegion text={text} serial={serial} staysLive />;
}
