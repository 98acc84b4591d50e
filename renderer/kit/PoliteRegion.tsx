import { useEffect } from "react";
import { systemBridge } from "../host/bridges/systemBridge";

export interface PoliteRegionProps {
  /** The message shown last; nothing while its serial is not above `after`. */
  text: string;
  serial: number;
  /** Messages up to this serial were told before the region was there. */
  after?: number;
  /** Stays out of reach of the inert page behind a modal dialog. */
  staysLive?: boolean;
}

// The serial of the last message handed to the host. The page's regions all
// show the one store of messages, and the root's and an open dialog's show
// the same message at once: it is to be spoken once.
let lastSpoken = 0;

/**
 * A visually hidden polite live region holding one message. Each message
 * is a paragraph of its own, keyed by its serial, so a message repeated is
 * a new node and read again. A paragraph, not a span: the engine tells the
 * accessibility bus of a block added to a live region (with its text), and
 * of an inline node or a changed text not at all.
 *
 * Some screen readers ignore what a live region adds; each new message is
 * therefore also handed to the host, which tells it as a notification of
 * the window, while the window is shown.
 */
export function PoliteRegion({ text, serial, after = 0, staysLive = false }: PoliteRegionProps) {
  useEffect(() => {
    if (serial <= after || serial <= lastSpoken) return;
    lastSpoken = serial;
    if (document.visibilityState !== "visible") return;
    systemBridge.announce(text);
  }, [text, serial, after]);

  return (
    <div
      role="status"
      aria-live="polite"
      aria-atomic="true"
      className="sr-only"
      data-stays-live={staysLive ? "" : undefined}
    >
      {serial > after && <p key={serial}>{text}</p>}
    </div>
  );
}
