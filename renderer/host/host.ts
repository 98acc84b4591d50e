// The one module that talks to the host. Every other page module reaches the
// host and the shell through the bridge objects, which are built on this.
//
// Protocol (the host side lives in src/shell/):
// - A call posts `{cmd, args}` as one JSON text (a string crosses to the host
//   as one copy; an object is walked there property by property) to the
//   `quillmet` script message handler and gets back an envelope, `{ok: true, value}` or `{ok: false, error: "text"}`,
//   as JSON text. A text of more than a million characters goes in parts,
//   each after U+0001 and the last after U+0002, one message's parts after
//   another's; the last part's reply is the call's. An envelope of a megabyte or more comes instead as
//   `{fetch: "/.answer/<n>"}`, or in parts as `{fetch: ["/.answer/<n>", …]}`:
//   the page reads each from that address of its own origin, once,
//   compressed as raw deflate (in workers, side by side), and joins the parts
//   in their order. Parts with `splice: "<marker>"` are JSON each: the
//   envelope with the marker string where its largest list stood, then lists
//   of that list's elements in order, which the page parses as they come and
//   puts in the marker's place (or, for a caller that asks, hands over after
//   the rest: `invokeStaged`). Replies reach callers in the order they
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

import { prepareMessage, type PreparedMessage } from "./hostMessage";
import { fetchParkedText, type ParkedRead, type ParkedReadResult } from "./parkedAnswer";

export type HostEnvelope = { ok: true; value: unknown } | { ok: false; error: string };

export type { HostMessage, PreparedMessage } from "./hostMessage";

export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
}

export type UnlistenFn = () => void;

interface MessageHandler {
  /** Takes a `HostMessage` as its JSON text. */
  postMessage(message: string): Promise<unknown>;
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

/** The places in `frame` that hold `marker`, the string standing for a list sent after it. */
function markerPlaces(frame: unknown, marker: string): [Record<string, unknown>, string][] {
  const places: [Record<string, unknown>, string][] = [];
  const pending: unknown[] = [frame];
  while (pending.length > 0) {
    const value = pending.pop();
    if (value === null || typeof value !== "object") continue;
    const container = value as Record<string, unknown>;
    for (const key of Object.keys(container)) {
      if (container[key] === marker) places.push([container, key]);
      else pending.push(container[key]);
    }
  }
  return places;
}

/**
 * `frame` with the marker's one place taken by `list` (in place); throws
 * when the marker is not there exactly once.
 */
export function withListInPlace(frame: unknown, marker: string, list: unknown[]): unknown {
  const places = markerPlaces(frame, marker);
  if (places.length !== 1) throw new Error("no single place");
  const [container, key] = places[0];
  container[key] = list;
  return frame;
}

/** The lists of a list's parts joined in order; throws when a part is no list. */
function joinedLists(lists: unknown[]): unknown[] {
  if (!lists.every(Array.isArray)) throw new Error("not a list");
  return ([] as unknown[]).concat(...(lists as unknown[][]));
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
 * With five, a history of some 8 to 10 MiB (four lists) has a worker for
 * each list; a longer one's lists are dealt to them in turn.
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
 * A reply handed over in two steps when it came as a list cut out of the
 * rest: the rest as soon as it is read, the list once all its parts are.
 */
export interface StagedReply {
  /** The reply as `invokeRaw` resolves it, except that `later.marker` stands where the list goes. */
  first: unknown;
  /** The list sent after the rest of the reply; null when `first` is the reply whole. */
  later: { marker: string; list: Promise<unknown[]> } | null;
}

/** Awaited once before a staged reply's list is read. */
export type BeforeList = () => Promise<void>;

/**
 * The parts' texts, dealt to the readers in turn (read on the page where
 * there are none). The rest of an answer whose list was cut out, its first
 * part, is small: the page reads it itself, sooner than a worker could be
 * started for it, since all that answer's caller may need at first is in it.
 * The other parts are read once `listWanted` settles.
 */
function partTexts(
  { addresses, splice }: ParkedReply,
  readers: PartReader[],
  listWanted: Promise<void>,
): Promise<string>[] {
  const onPage = splice === null ? [] : [fetchParkedText(addresses[0])];
  const dealt = addresses.slice(onPage.length);
  return onPage.concat(
    dealt.map((address, at) =>
      listWanted.then(() =>
        readers.length > 0 ? readers[at % readers.length].read(address) : fetchParkedText(address),
      ),
    ),
  );
}

/** How many of a parked answer's parts workers read. */
function partsForReaders({ addresses, splice }: ParkedReply): number {
  return splice === null ? addresses.length : addresses.length - 1;
}

/**
 * The rest of a spliced reply, parsed as soon as it is read, and its list,
 * each part parsed as it comes (each in the task that brought it, so the
 * page answers input and draws between them).
 */
function readStaged(
  marker: string,
  [frameText, ...listTexts]: Promise<string>[],
): { first: Promise<unknown>; list: Promise<unknown[]> } {
  const first = frameText.then((text) => {
    const frame = JSON.parse(text) as unknown;
    if (markerPlaces(frame, marker).length !== 1) throw new Error("no single place");
    return frame;
  });
  const lists = listTexts.map((text) => text.then((part) => JSON.parse(part) as unknown));
  return { first, list: Promise.all(lists).then(joinedLists) };
}

/** The parts joined, or read as a staged reply's two steps and spliced. */
async function readWhole(splice: string | null, texts: Promise<string>[]): Promise<unknown> {
  if (splice === null) return (await Promise.all(texts)).join("");
  const staged = readStaged(splice, texts);
  const [frame, list] = await Promise.all([staged.first, staged.list]);
  return withListInPlace(frame, splice, list);
}

/**
 * A parked reply's parts read side by side: whole, or staged when
 * `beforeList` is given and the parts are a list cut out of the rest.
 * Either step that cannot be read rejects with a text naming the command.
 */
function readParked(
  cmd: string,
  parked: ParkedReply,
  readers: PartReader[],
  beforeList: BeforeList | null,
): { first: Promise<unknown>; later: StagedReply["later"] } {
  const { splice } = parked;
  const staged = splice !== null && beforeList !== null;
  const texts = partTexts(parked, readers, staged ? beforeList() : Promise.resolve());
  // Done with the readers once every part is read, or one could not be.
  void Promise.all(texts)
    .catch(() => undefined)
    .then(() => {
      for (const reader of readers) reader.terminate();
    });
  const unread = (): never => {
    throw `La respuesta del anfitrión para ${cmd} no se pudo leer`;
  };
  if (!staged) return { first: readWhole(splice, texts).catch(unread), later: null };
  const { first, list } = readStaged(splice, texts);
  const later = { marker: splice, list: list.catch(unread) };
  // No caller sees the list when the rest could not be read.
  later.list.catch(() => undefined);
  return { first: first.catch(unread), later };
}

// The last reply handed to its caller, or being read: each later one waits
// for it, so a small answer never overtakes a large one read before it. A
// staged reply counts as handed over with its first step: its list follows
// on its own, holding up no later reply.
let previousReply: Promise<unknown> = Promise.resolve();

function inArrivalOrder(
  cmd: string,
  reply: unknown,
  beforeList: BeforeList | null,
): Promise<StagedReply> {
  const parked = parkedReply(reply);
  // The readers start at once, so that they are up by the time any earlier
  // reply has been handed over and this one's parts are read.
  const readers = parked === null ? [] : startReaders(partsForReaders(parked));
  const reading = previousReply.then(() =>
    parked === null
      ? { first: Promise.resolve(reply), later: null }
      : readParked(cmd, parked, readers, beforeList),
  );
  // Only the order is kept: not the answer, which may be megabytes.
  previousReply = reading
    .then(({ first }) => first)
    .then(
      () => undefined,
      () => undefined,
    );
  return reading.then(async ({ first, later }) => ({ first: await first, later }));
}

/**
 * Characters of a message's part. The host's main thread decodes and
 * converts each message the engine hands it in one go: tens of megabytes at
 * once would freeze its window for hundreds of milliseconds.
 */
export const messagePartLength = 1 << 20;
const morePartsMark = "\u0001";
const lastPartMark = "\u0002";

/** Where a part that should end at `end` ends: never between the halves of a UTF-16 pair. */
function partEnd(text: string, end: number): number {
  const before = text.charCodeAt(end - 1);
  return before >= 0xd800 && before <= 0xdbff ? end - 1 : end;
}

// The last message sent in parts, or being sent: another one's parts wait
// for it, so that the host joins each message's parts alone.
let previousParts: Promise<unknown> = Promise.resolve();
let partsUnderway = 0;

/**
 * Posts the text, a long one in parts, each but the last answered at once;
 * resolves with the reply to the last, the call's. Each part waits for the
 * answer to the one before: all at once, the host would decode them one
 * after another without drawing in between. The first goes here and now, so
 * that the host knows of the call before this returns (the program's end
 * waits for a call whose parts are under way).
 */
function postText(text: string): Promise<unknown> {
  const handler = messageHandler();
  if (text.length <= messagePartLength) return handler.postMessage(text);
  const send = async () => {
    let from = 0;
    while (text.length - from > messagePartLength) {
      const end = partEnd(text, from + messagePartLength);
      await handler.postMessage(morePartsMark + text.slice(from, end));
      from = end;
    }
    return handler.postMessage(lastPartMark + text.slice(from));
  };
  partsUnderway += 1;
  // With none under way the first part goes before this returns.
  const sending = (partsUnderway === 1 ? send() : previousParts.then(send)).finally(() => {
    partsUnderway -= 1;
  });
  previousParts = sending.catch(() => undefined);
  return sending;
}

async function post(
  { cmd, text }: PreparedMessage,
  beforeList: BeforeList | null,
): Promise<StagedReply> {
  let reply: unknown;
  try {
    reply = await postText(text);
  } catch (error) {
    throw errorText(error);
  }
  return await inArrivalOrder(cmd, reply, beforeList);
}

/**
 * Posts a call and resolves with the host's reply as it arrived: the
 * envelope's JSON text from the real host (the envelope itself, parsed, when
 * it came in parts of a list), an object from the fake host in tests.
 * Rejects with the plain error text when the call cannot be posted or its
 * answer cannot be read.
 * For bridges that read a large reply in their own way; others use `invoke`.
 */
export async function invokeRaw(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
  return (await post(prepareMessage(cmd, args), null)).first;
}

/**
 * `invokeRaw` for a caller that can use a reply before its largest list:
 * one that came as that list cut out of the rest resolves once the rest is
 * read, with the list to follow (`later`). The list's parts are read only
 * once `beforeList` settles, so that the caller can first draw what the rest
 * shows without workers inflating megabytes beside it. A failure of the
 * list's parts rejects `later.list`.
 */
export async function invokeStaged(
  cmd: string,
  args: Record<string, unknown>,
  beforeList: BeforeList,
): Promise<StagedReply> {
  return await post(prepareMessage(cmd, args), beforeList);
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

/**
 * `invoke` of a call whose message was written ahead, off the page's thread
 * where its arguments are megabytes (`prepareMessage` runs in a worker).
 */
export async function invokePrepared<T = unknown>(message: PreparedMessage): Promise<T> {
  return replyValue<T>(message.cmd, (await post(message, null)).first);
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
 * The host's registration of each name this page listens to, under way or
 * done. Every handler of a name waits for the same one, so none completes
 * before the host knows the page listens; a refused one is dropped with the
 * handlers that waited for it, so the next `listen` of the name asks again
 * instead of joining a registration that never happened.
 */
const registrations = new Map<string, Promise<void>>();

function register(name: string, waiting: Set<Handler>): Promise<void> {
  const registration = invoke("event:listen", { event: name }).then(
    () => undefined,
    (error: unknown) => {
      if (registrations.get(name) === registration) registrations.delete(name);
      if (handlers.get(name) === waiting) handlers.delete(name);
      throw error;
    },
  );
  registrations.set(name, registration);
  return registration;
}

/**
 * Listens to an event for this window. Completes once the host knows this
 * view listens, with a function that removes the handler; fails when the
 * host refuses, and the handler is then not kept.
 */
export async function listen<T = unknown>(
  name: string,
  handler: (event: HostEvent<T>) => void,
): Promise<UnlistenFn> {
  const wrapped = handler as Handler;
  let set = handlers.get(name);
  if (!set) {
    set = new Set();
    handlers.set(name, set);
  }
  set.add(wrapped);
  await (registrations.get(name) ?? register(name, set));
  const own = set;
  let removed = false;
  return () => {
    if (removed) return;
    removed = true;
    if (handlers.get(name) !== own) return;
    own.delete(wrapped);
    if (own.size === 0) {
      handlers.delete(name);
      registrations.delete(name);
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
