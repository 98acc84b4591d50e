export interface PoliteRegionProps {
  /** The message shown last; nothing while its serial is not above `after`. */
  text: string;
  serial: number;
  /** Messages up to this serial were told before the region was there. */
  after?: number;
  /** Stays out of reach of the inert page behind a modal dialog. */
  staysLive?: boolean;
}

/**
 * A visually hidden polite live region holding one message. Each message
 * is a paragraph of its own, keyed by its serial, so a message repeated is
 * a new node and read again. A paragraph, not a span: the engine tells the
 * accessibility bus of a block added to a live region (with its text), and
 * of an inline node or a changed text not at all.
 */
export function PoliteRegion({ text, serial, after = 0, staysLive = false }: PoliteRegionProps) {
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
