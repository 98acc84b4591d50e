// A call's message as the host takes it: `{cmd, args}` as one JSON text.
// Kept apart from host.ts, which owns the page's bridge, so that a worker can
// write a message whose arguments are megabytes (an export's text) without
// holding up the page's thread, and hand it to host.ts ready to post.

export interface HostMessage {
  cmd: string;
  args: Record<string, unknown>;
}

/** A call written out: its name (to tell a failed answer by) and its message's text. */
export interface PreparedMessage {
  cmd: string;
  text: string;
}

export function prepareMessage(cmd: string, args: Record<string, unknown> = {}): PreparedMessage {
  return { cmd, text: JSON.stringify({ cmd, args } satisfies HostMessage) };
}
