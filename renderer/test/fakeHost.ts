// An in-memory stand-in for the host behind host/host.ts: it answers the
// page's calls with handlers the test provides, records every call, and lets
// a test deliver events as the host would.
import type { HostEnvelope, HostMessage } from "../host/host";

export type CommandHandler = (args: Record<string, unknown>) => unknown | Promise<unknown>;

export interface FakeHost {
  /** Every call in the order it was made. */
  calls: HostMessage[];
  /** Event names this page currently listens to (as the host sees it). */
  listening: Set<string>;
  /** Sets the handler of a command; a thrown text becomes the refusal. */
  handle(cmd: string, handler: CommandHandler): void;
  /** Calls of one command, newest last. */
  callsOf(cmd: string): Record<string, unknown>[];
  /** Delivers an event to the page, as the host would. */
  deliver(name: string, payload?: unknown): void;
  /**
   * Tells a state as the host's retained events do: delivered now if the
   * page listens, and kept for the moment it starts listening.
   */
  retain(name: string, payload: unknown): void;
  /** Removes the fake from the page. */
  uninstall(): void;
}

/**
 * Puts a message handler where the host's is, which reads each posted call
 * back from its JSON text, as the host does, and answers with `answer`. A
 * call posted as anything but one JSON text fails the test.
 */
export function installMessageHandler(
  answer: (message: HostMessage) => unknown | Promise<unknown>,
): void {
  // A long message comes in parts (host.ts): each part after a mark, the
  // last after its own; the parts before it are answered at once.
  let parts = "";
  const postMessage = async (text: string): Promise<unknown> => {
    if (typeof text !== "string") throw new Error("a call must be posted as its JSON text");
    if (text.startsWith("\u0001")) {
      parts += text.slice(1);
      return { ok: true, value: null };
    }
    if (text.startsWith("\u0002")) {
      text = parts + text.slice(1);
      parts = "";
    }
    return await answer(JSON.parse(text) as HostMessage);
  };
  window.webkit = { messageHandlers: { quillmet: { postMessage } } };
}

export function installFakeHost(options: { label?: string } = {}): FakeHost {
  const commands = new Map<string, CommandHandler>();
  const calls: HostMessage[] = [];
  const listening = new Set<string>();
  const retained = new Map<string, unknown>();

  const deliver = (name: string, payload: unknown) => {
    if (listening.has(name)) window.__quillmetEvent?.(name, structuredClone(payload));
  };

  commands.set("event:listen", (args) => {
    const name = String(args.event);
    const newly = !listening.has(name);
    listening.add(name);
    if (newly && retained.has(name)) deliver(name, retained.get(name));
    return null;
  });
  commands.set("event:unlisten", (args) => {
    listening.delete(String(args.event));
    return null;
  });
  commands.set("event:emit", () => null);
  commands.set("event:emit_to", () => null);

  installMessageHandler(async (message): Promise<HostEnvelope> => {
    calls.push(message);
    const handler = commands.get(message.cmd);
    if (!handler) return { ok: false, error: `Command ${message.cmd} not found` };
    try {
      const value = await handler(message.args ?? {});
      return { ok: true, value: value === undefined ? null : structuredClone(value) };
    } catch (error) {
      return { ok: false, error: error instanceof Error ? error.message : String(error) };
    }
  });
  window.__QUILLMET_WINDOW_LABEL__ = options.label ?? "main";

  return {
    calls,
    listening,
    handle(cmd, handler) {
      commands.set(cmd, handler);
    },
    callsOf(cmd) {
      return calls.filter((call) => call.cmd === cmd).map((call) => call.args);
    },
    deliver(name, payload = null) {
      deliver(name, payload);
    },
    retain(name, payload) {
      retained.set(name, payload);
      deliver(name, payload);
    },
    uninstall() {
      delete window.webkit;
      delete window.__QUILLMET_WINDOW_LABEL__;
    },
  };
}
