// The host as the page benchmarks meet it: a message handler that takes each
// call as its JSON text, counts its bytes, and answers a save at once as the
// host does, naming the record lists by the revisions the page sent (or, as a
// host from before changes, naming none, so every list goes whole). The
// fake's own reading of the message is kept out of the page's figures as
// far as it can: a long message (a whole list) is not parsed, its
// revisions are read from its end, where the bridge puts them.
const storagePath = "/home/ana/.local/share/quillmet";

export interface BenchHost {
  /** Bytes posted since the last `take`, and resets the count. */
  takeBytes(): number;
  /** Whether answers name the record lists. */
  namesLists: boolean;
  /** Whether saves fail, as on a full disk: nothing of them is held. */
  failing: boolean;
  /** The revisions a load answers with, the document read anew (so each store starts afresh). */
  load(): Record<string, string>;
}

/** With `document`, a load through the bridge answers it, as the host's JSON text. */
export function installBenchHost(document: object | null = null): BenchHost {
  const state = { bytes: 0, reads: 0 };
  let held: Record<string, unknown> = {};
  const host: BenchHost = {
    takeBytes() {
      const bytes = state.bytes;
      state.bytes = 0;
      return bytes;
    },
    namesLists: true,
    failing: false,
    load() {
      state.reads += 1;
      const read = Object.fromEntries(
        ["projects", "tasks", "sessions", "presets"].map((key) => [key, `h${state.reads}-${key}`]),
      );
      held = { ...read };
      return read;
    },
  };
  const revisionsOf = (text: string): Record<string, unknown> => {
    if (text.length < 1_000_000) {
      const { args } = JSON.parse(text) as { args: Record<string, unknown> };
      const named = { ...((args.revisions as Record<string, unknown> | undefined) ?? {}) };
      const changes = (args.changes ?? {}) as Record<string, { revision: string }>;
      for (const [key, change] of Object.entries(changes)) named[key] = change.revision;
      return named;
    }
    const tail = /"revisions":(\{[^{}]*\})\}\}$/.exec(text.slice(-1000));
    return tail ? (JSON.parse(tail[1]) as Record<string, unknown>) : {};
  };
  const postMessage = (text: string) => {
    if (document !== null && text.startsWith('{"cmd":"get_storage_data"')) {
      const revisions = host.load();
      const value = { success: true, data: document, isFallback: false, storagePath, revisions };
      return Promise.resolve(JSON.stringify({ ok: true, value }));
    }
    state.bytes += text.length;
    const value: Record<string, unknown> = { success: true, isFallback: false, storagePath };
    if (host.failing) Object.assign(value, { success: false, error: "Disco lleno" });
    if (host.namesLists) {
      if (!host.failing) Object.assign(held, revisionsOf(text));
      value.revisions = { ...held };
    }
    return Promise.resolve(JSON.stringify({ ok: true, value }));
  };
  window.webkit = { messageHandlers: { quillmet: { postMessage } } };
  return host;
}
