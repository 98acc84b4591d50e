// The one module that talks to the host. Every other page module reaches the
// host and the shell through the bridge objects, which are built on this.
//
// Protocol (the host side lives in src/shell/):
// - A call posts `{cmd, args}` to the `quillmet` script message handler and
//   gets back an envelope, `{ok: true, value}` or `{ok: false, error: "text"}`,
//   as JSON text. An envelope of a megabyte or more comes instead as
//   `{fetch: "/.answer/<n>"}`, or in parts as `{fetch: ["/.answer/<n>", …]}`:
//   the page reads each from that address of its own origin, once,
//   compressed as raw deflate (in workers, side by side), and joins the parts
//   in their order. Parts with `splice: "<marker>"` are JSON each: the
//   envelope with the marker string where its largest list stood, then lists
//   of that list's elements in order, which the page parses as they come and
//   puts in the marker's place. Replies reach callers in the order they
//   arrived, the ones read from an address included.
//   The program's own commands use plain names (`get_storage_data`); the
//   shell's built-in operations are `<module>:<operation>` (`window:minimize`).
// - Events reach the page through `window.__quillmetEvent(name, payload)`,
//   which the host calls with the payload already parsed. A view receives an
//   event only after it announced interest with `event:listen {event}`.
// - The host writes the window's label into `window.__QUILLMET_WINDOW_LABEL__`
//   before any page script runs, so the label is known synchronously, and
//   into `window.__QUILLMET_SCREEN_COMPOSITED__` whether the desktop
//   composites windows (a see-through window shows what lies behind it),
//   which it keeps current (`window:compositing-changed` tells listeners),
//   and into `window.__QUILLMET_SOFTWARE_RENDERING__` whether the page is
//   drawn without a GPU (every frame of motion is then a software repaint).

import { fetchParkedText, type ParkedRead, type ParkedReadResult } from "./parkedAnswer";

export type HostEnvelope = { ok: true; value: unknown } | { ok: false; error: string };

export interface HostMessage {
  cmd: string;
  args: Record<string, unknown>;
}

export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
}

export type UnlistenFn = () => void;

interface MessageHandler {
  postMessage(message: HostMessage): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { quillmet?: MessageHandler } };
    __quillmetEvent?: (name: string, payload: unknown) => void;
    __QUILLMET_WINDOW_LABEL__?: string;
    __QUILLMET_SCREEN_COMPOSITED__?: boolean;
    __QUILLMET_SOFTWARE_RENDERING__?: boolean;
  }
}

function messageHandler(): MessageHandler {
  const handler = window.webkit?.messageHandlers?.quillmet;
  if (!handler) {
    throw "El puente con la aplicación no está disponible";
  }
  return handler;
}

function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

const parkedStart = '{"fetch":';
const parkedPrefix = "/.answer/";

/** Where a parked answer's parts are, in order, and how they go together. */
interface ParkedReply {
  addresses: string[];
  /** The marker of parts that are a list cut out and its elements; null for text to join. */
  splice: string | null;
}

/**
 * The parts of a parked answer, or null when the reply is the answer itself:
 * one address, or a list of them.
 */
function parkedReply(reply: unknown): ParkedReply | null {
  if (typeof reply !== "string" || !reply.startsWith(parkedStart)) return null;
  let parked: { fetch?: unknown; splice?: unknown };
  try {
    parked = JSON.parse(reply) as typeof parked;
  } catch {
    return null;
  }
  const addresses = Array.isArray(parked.fetch) ? (parked.fetch as unknown[]) : [parked.fetch];
  const valid =
    addresses.length > 0 &&
    addresses.every((address) => typeof address === "string" && address.startsWith(parkedPrefix));
  const splice = parked.splice ?? null;
  if (!valid || (splice !== null && (typeof splice !== "string" || addresses.length < 2))) {
    return null;
  }
  return { addresses: addresses as string[], splice };
}

/**
 * The first part with the marker's one place taken by the later parts'
 * lists, joined in order; throws when the marker is not there exactly once
 * or a part is no list.
 */
function spliced(marker: string, [frame, ...lists]: unknown[]): unknown {
  if (!lists.every(Array.isArray)) throw new Error("not a list");
  const list = ([] as unknown[]).concat(...(lists as unknown[][]));
  let places = 0;
  const pending: unknown[] = [frame];
  while (pending.length > 0) {
    const value = pending.pop();
    if (value === null || typeof value !== "object") continue;
    const container = value as Record<string, unknown>;
    for (const key of Object.keys(container)) {
      if (container[key] === marker) {
        container[key] = list;
        places += 1;
      } else {
        pending.push(container[key]);
      }
    }
  }
  if (places !== 1) throw new Error("no single place");
  return frame;
}

/** A worker that reads parked parts off the page's thread; none where workers are not. */
function startReader(): Worker | null {
  if (typeof Worker === "undefined") return null;
  try {
    return new Worker(new URL("./parkedAnswerWorker.ts", import.meta.url), { type: "module" });
  } catch {
    return null;
  }
}

/**
 * At most this many workers read a parked answer's parts: side by side they
 * inflate a long history several times sooner than one, and more of them
 * would only take cores from the page's own thread, which parses the parts.
 * Five, so that a history of some 8 to 10 MiB, the rest of the answer and
 * four lists, has a worker for each part: with one fewer, one of the lists
 * waited for the rest of the answer to be read first, and came last.
 */
const maxReaders = 5;

/** A part given to a reader, and where its text goes. */
interface PartRead {
  address: string;
  resolve: (text: string) => void;
  reject: (reason: unknown) => void;
}

/**
 * A worker that reads the parts it is given one after the other, so that
 * each reaches the page as soon as it is read rather than all at the end.
 * The next part is sent to the worker as soon as one comes back, before the
 * page parses that one, so the worker inflates while the page parses.
 */
class PartReader {
  private readonly waiting: PartRead[] = [];
  private reading: PartRead | null = null;
  // Set once the worker's script could not run: the page reads the rest.
  private broken = false;

  constructor(private readonly worker: Worker) {
    worker.onmessage = (event: MessageEvent<ParkedReadResult>) => {
      const done = this.reading;
      this.reading = null;
      this.sendNext();
      if (done === null) return;
      if ("text" in event.data) done.resolve(event.data.text);
      else done.reject(new Error("unread"));
    };
    // A worker whose script never ran has fetched nothing: the part it was
    // sent and every later one are read on the page.
    worker.onerror = (event) => {
      event.preventDefault();
      this.broken = true;
      const left = this.reading === null ? [] : [this.reading];
      left.push(...this.waiting.splice(0));
      this.reading = null;
      for (const part of left) fetchParkedText(part.address).then(part.resolve, part.reject);
    };
  }

  /** The part's text, read after the parts given before it. */
  read(address: string): Promise<string> {
    if (this.broken) return fetchParkedText(address);
    return new Promise((resolve, reject) => {
      this.waiting.push({ address, resolve, reject });
      if (this.reading === null) this.sendNext();
    });
  }

  terminate(): void {
    this.worker.terminate();
  }

  private sendNext(): void {
    const part = this.waiting.shift();
    if (part === undefined) return;
    this.reading = part;
    this.worker.postMessage({ address: part.address } satisfies ParkedRead);
  }
}

/** Readers for the parts, so that they are inflated side by side; none where workers are not. */
function startReaders(parts: number): PartReader[] {
  const readers: PartReader[] = [];
  while (readers.length < Math.min(parts, maxReaders)) {
    const worker = startReader();
    if (worker === null) break;
    readers.push(new PartReader(worker));
  }
  return readers;
}

/**
 * The parts side by side, dealt to the readers in turn (read on the page
 * where there are none): joined, or parsed each as it comes and spliced.
 */
async function readParked(
  cmd: string,
  parked: ParkedReply,
  readers: PartReader[],
): Promise<unknown> {
  const { addresses, splice } = parked;
  try {
    const texts = addresses.map((address, at) =>
      readers.length > 0 ? readers[at % readers.length].read(address) : fetchParkedText(address),
    );
    if (splice === null) return (await Promise.all(texts)).join("");
    const values = await Promise.all(texts.map((text) => text.then((part) => JSON.parse(part))));
    return spliced(splice, values);
  } catch {
    throw `La respuesta del anfitrión para ${cmd} no se pudo leer`;
  } finally {
    for (const reader of readers) reader.terminate();
  }
}

// The last reply handed to its caller, or being read: each later one waits
// for it, so a small answer never overtakes a large one read before it.
let previousReply: Promise<unknown> = Promise.resolve();

function inArrivalOrder(cmd: string, reply: unknown): Promise<unknown> {
  const parked = parkedReply(reply);
  // The readers start at once, so that they are up by the time any earlier
  // reply has been handed over and this one's parts are read.
  const readers = parked === null ? [] : startReaders(parked.addresses.length);
  const delivered = previousReply.then(() =>
    parked === null ? reply : readParked(cmd, parked, readers),
  );
  // Only the order is kept: not the answer, which may be megabytes.
  previousReply = delivered.then(
    () => undefined,
    () => undefined,
  );
  return delivered;
}

/**
 * Posts a call and resolves with the host's reply as it arrived: the
 * envelope's JSON text from the real host (the envelope itself, parsed, when
 * it came in parts of a list), an object from the fake host in tests. Rejects with the plain error text when the call cannot be posted
 * or its answer cannot be read.
 * For bridges that read a large reply in their own way; others use `invoke`.
 */
export async function invokeRaw(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
  let reply: unknown;
  try {
    reply = await messageHandler().postMessage({ cmd, args });
  } catch (error) {
    throw errorText(error);
  }
  return await inArrivalOrder(cmd, reply);
}

/**
 * The value of a reply, as `invoke` resolves it; throws the plain error text
 * of a refused call, or a text naming the command when the reply is no
 * envelope.
 */
export function replyValue<T = unknown>(cmd: string, reply: unknown): T {
  // The host sends its envelope as JSON text (far cheaper to carry across
  // processes than an object); the fake host in tests answers with objects.
  let envelope: HostEnvelope | null | undefined;
  try {
    envelope = (typeof reply === "string" ? JSON.parse(reply) : reply) as typeof envelope;
  } catch {
    envelope = undefined;
  }
  if (envelope && typeof envelope === "object" && "ok" in envelope) {
    if (envelope.ok) return envelope.value as T;
    throw envelope.error;
  }
  throw `Respuesta no válida del anfitrión para ${cmd}`;
}

/**
 * Calls a host command or shell operation. Resolves with its value; rejects
 * with the plain error text (never an Error object), as callers expect.
 */
export async function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  return replyValue<T>(cmd, await invokeRaw(cmd, args));
}

/** The label of the window this page runs in (`main` or `mini`). */
export function windowLabel(): string {
  return window.__QUILLMET_WINDOW_LABEL__ ?? "main";
}

/** Whether the desktop composites windows, as the host keeps it; false when unknown. */
export function screenComposited(): boolean {
  return window.__QUILLMET_SCREEN_COMPOSITED__ === true;
}

/** Whether the page is drawn in software, with no GPU; false when unknown. */
export function softwareRendering(): boolean {
  return window.__QUILLMET_SOFTWARE_RENDERING__ === true;
}

type Handler = (event: HostEvent) => void;
const handlers = new Map<string, Set<Handler>>();

function dispatch(name: string, payload: unknown): void {
  const set = handlers.get(name);
  if (!set) return;
  for (const handler of [...set]) {
    try {
      handler({ event: name, payload });
    } catch (error) {
      console.error(`Error en el manejador de ${name}:`, error);
    }
  }
}

window.__quillmetEvent = dispatch;

/**
 * Listens to an event for this window. Completes once the host knows this
 * view listens, with a function that removes the handler.
 */
export async function listen<T = unknown>(
  name: string,
  handler: (event: HostEvent<T>) => void,
): Promise<UnlistenFn> {
  const wrapped = handler as Handler;
  let set = handlers.get(name);
  const first = !set;
  if (!set) {
    set = new Set();
    handlers.set(name, set);
  }
  set.add(wrapped);
  if (first) {
    try {
      await invoke("event:listen", { event: name });
    } catch (error) {
      set.delete(wrapped);
      if (set.size === 0) handlers.delete(name);
      throw error;
    }
  }
  let removed = false;
  return () => {
    if (removed) return;
    removed = true;
    const current = handlers.get(name);
    if (!current) return;
    current.delete(wrapped);
    if (current.size === 0) {
      handlers.delete(name);
      invoke("event:unlisten", { event: name }).catch(() => undefined);
    }
  };
}

/** Emits an event to every window's page. */
export function emit(name: string, payload: unknown = null): Promise<void> {
  return invoke<void>("event:emit", { event: name, payload });
}

/** Emits an event to the page of the window with the given label. */
export function emitTo(target: string, name: string, payload: unknown = null): Promise<void> {
  return invoke<void>("event:emit_to", { target, event: name, payload });
}
