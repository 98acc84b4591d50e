// Which top-level members of the document the host may not hold yet. The
// host lays what a save sends over the stored document, one top-level member
// at a time (the settings key by key), so a save needs to carry only the
// members that changed: a new task sends the tasks, not years of sessions.
//
// For each member the ledger keeps the value last sent, the value the host
// is known to hold (the loaded one, or the one of the latest save answered
// with success) and whether the latest answered save that carried it failed.
// The store never changes a member in place, so a member whose value is not
// the one last sent has changed since. When a save fails, every member it
// carried that no later save carries again goes back to the value the host
// holds, so the next save sends it again until one succeeds. The ledger
// answers which members differ from what was last sent (`unsent`), which
// failed ones every save must carry (`owed`), which a save under way
// carries (`underway`) and whether any failure is left (`nothingFailed`);
// the rules that use the answers are in `documentSaves.ts`.
//
// A record list goes as a change when the ledger knows the steps from the
// list the host holds, or will hold once the saves under way succeed, to the
// one sent: the host names each list it holds by a revision (its own for a
// list it read, the page's for one the page sent), which every answer says.
// The ledger names each list it sends, and keeps for each change it sent the
// steps from the revision before, until the host holds a later list; so a
// failed change goes again as the steps from what the host holds, however
// long the history. Any other list goes whole with its name: one the ledger
// knows no way to (a load, an import, an emptied history, a list built by
// hand), one of a host that never said a revision, and one the host said
// did not start from its list (`staleChanges`), once.
import { foldSteps, stepsSince } from "./listChanges";
import type { ListChangeMessage, ListStep, RecordListKey } from "./types";

export const documentKeys = [
  "projects",
  "tasks",
  "sessions",
  "presets",
  "settings",
  "activeTimer",
] as const;

export type DocumentKey = (typeof documentKeys)[number];
export type DocumentMembers = Record<DocumentKey, unknown>;

const recordListKeys: ReadonlySet<DocumentKey> = new Set<RecordListKey>([
  "projects",
  "tasks",
  "sessions",
  "presets",
]);

/** A save under way: the members it carries, in the order saves were sent, and how its lists go. */
export interface SaveTicket {
  readonly order: number;
  readonly members: Partial<DocumentMembers>;
  /** The record lists it sends as changes. */
  readonly changes: Partial<Record<RecordListKey, ListChangeMessage>>;
  /** The names of the record lists it sends whole. */
  readonly revisions: Partial<Record<RecordListKey, string>>;
}

/** What an answer says of the host's record lists. */
export interface ListAnswer {
  revisions?: unknown;
  staleChanges?: unknown;
}

/** The steps from the list named `parent` to the one a revision names. */
interface PathStep {
  parent: string;
  steps: ListStep[];
}

interface MemberEntry {
  sent: unknown;
  /** The save that sent it (0: none, the load). */
  sentOrder: number;
  held: unknown;
  /** The latest answered save that carried it (0: none). */
  answeredOrder: number;
  /** The latest answered save that carried it failed. */
  failed: boolean;
  /** Record lists: the host's name of the list it holds; null when unknown. */
  heldRevision: string | null;
  /** Record lists: the name of the list the host holds once the saves under way succeed. */
  sentRevision: string | null;
  /** Record lists: the host said the last change did not start from its list. */
  sendWhole: boolean;
  /** Record lists: for each revision sent as a change, the way from the one before. */
  paths: Map<string, PathStep>;
  /** Record lists: the last change made, its steps folded into one. */
  folded: { base: string; revision: string; steps: ListStep[] } | null;
}

export interface SaveLedger {
  /**
   * Records what the host is known to hold, as a load answers it, with the
   * revisions that answer gave its record lists.
   */
  hostHolds(members: Partial<DocumentMembers>, revisions?: unknown): void;
  /** The members of `state` that differ from what was last sent. */
  unsent(state: DocumentMembers): Partial<DocumentMembers>;
  /**
   * The members of `state` whose save failed and that no save under way
   * carries: what every save, the timer's included, must carry again.
   */
  owed(state: Readonly<Partial<DocumentMembers>>): Partial<DocumentMembers>;
  /** The members of `state` that a save under way carries. */
  underway(state: Readonly<Partial<DocumentMembers>>): Partial<DocumentMembers>;
  /**
   * Whether the host holds every member of `state` whose latest answered
   * save failed (a put-back can make the store show what the host holds
   * again), so no failure is left to report.
   */
  nothingFailed(state: Readonly<Partial<DocumentMembers>>): boolean;
  /**
   * Notes that a save carrying `members` goes out now, and says which of its
   * record lists go as changes; with `whole`, every one goes whole.
   */
  sending(members: Partial<DocumentMembers>, options?: { whole?: boolean }): SaveTicket;
  /**
   * Notes the outcome of a save, and what its answer says of the host's
   * lists. The host runs the saves one after another and answers them in
   * that order, so the latest success is what it holds.
   */
  answered(ticket: SaveTicket, succeeded: boolean, answer?: ListAnswer | null): void;
}

/**
 * Whether `list` was made from `sent` by a change that left every element
 * where it was (an edit that matched no record, a deletion of nothing), so
 * the host already holds the same list.
 */
function sameListAs(list: unknown, sent: unknown): boolean {
  if (!Array.isArray(list) || !Array.isArray(sent)) return false;
  const found = stepsSince(list, (ancestor) => ancestor === sent, 1);
  return found !== null && found.ancestor !== list && found.steps.length === 0;
}

/**
 * Whether two values of a member hold the same: the same value, or lists of
 * the same elements, or records that read the same. The store makes a new
 * list or settings object for changes that change nothing (a task deleted
 * that no session named, a history put back behind no new session), so the
 * value itself cannot say whether the host holds what the page shows.
 */
function sameContent(value: unknown, other: unknown): boolean {
  if (value === other) return true;
  if (Array.isArray(value) && Array.isArray(other)) {
    if (value.length !== other.length) return false;
    for (let at = 0; at < value.length; at += 1) {
      if (value[at] !== other[at] && JSON.stringify(value[at]) !== JSON.stringify(other[at])) {
        return false;
      }
    }
    return true;
  }
  if (typeof value !== "object" || typeof other !== "object" || value === null || other === null) {
    return false;
  }
  return JSON.stringify(value) === JSON.stringify(other);
}

/** The revisions an answer gives, or null when it gives none. */
function revisionsIn(value: unknown): Map<DocumentKey, string> | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const told = new Map<DocumentKey, string>();
  for (const [key, revision] of Object.entries(value as Record<string, unknown>)) {
    if (recordListKeys.has(key as DocumentKey) && typeof revision === "string") {
      told.set(key as DocumentKey, revision);
    }
  }
  return told;
}

/** A random part for this page's revisions, so that no other page's can equal them. */
function pageMark(): string {
  const bytes = new Uint8Array(4);
  if (typeof crypto !== "undefined" && typeof crypto.getRandomValues === "function") {
    crypto.getRandomValues(bytes);
  } else {
    for (let at = 0; at < bytes.length; at += 1) bytes[at] = Math.floor(Math.random() * 256);
  }
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

/** The steps from the list named `base` to the one named `revision`; null when not known. */
function pathBetween(entry: MemberEntry, base: string, revision: string): ListStep[] | null {
  const parts: ListStep[][] = [];
  let at = revision;
  for (let hops = 0; at !== base; hops += 1) {
    const step = entry.paths.get(at);
    if (step === undefined || hops > entry.paths.size) return null;
    parts.push(step.steps);
    at = step.parent;
  }
  return parts.reverse().flat();
}

/** A ledger that knows nothing of the host yet: every member reads as changed. */
export function createSaveLedger(): SaveLedger {
  let order = 0;
  const entries = new Map<DocumentKey, MemberEntry>();
  // The saves under way, for the revisions they may make the host's.
  const pending = new Map<number, SaveTicket>();
  // What each record list the page sent or loaded is named.
  const revisionOf = new WeakMap<object, string>();
  const mark = pageMark();
  let named = 0;
  // Until an answer gives revisions the host may not know changes: every list goes whole.
  let hostNamesLists = false;

  const freshEntry = (value: unknown, revision: string | null): MemberEntry => ({
    sent: value,
    sentOrder: 0,
    held: value,
    answeredOrder: 0,
    failed: false,
    heldRevision: revision,
    sentRevision: revision,
    sendWhole: false,
    paths: new Map(),
    folded: null,
  });

  const hostHolds = (members: Partial<DocumentMembers>, revisions?: unknown) => {
    const told = revisionsIn(revisions);
    if (told !== null) hostNamesLists = true;
    for (const key of documentKeys) {
      if (!(key in members)) continue;
      const value = members[key];
      const revision = Array.isArray(value) ? (told?.get(key) ?? null) : null;
      if (revision !== null) revisionOf.set(value as unknown[], revision);
      entries.set(key, freshEntry(value, revision));
    }
  };
  const entry = (key: DocumentKey): MemberEntry => {
    let found = entries.get(key);
    if (found === undefined) {
      // Nothing stored can be this value, so whatever the store holds differs from it.
      found = freshEntry(Symbol("unknown"), null);
      entries.set(key, found);
    }
    return found;
  };

  /** Whether `value` must be sent for the member: it is not what was last sent. */
  const differsFromSent = (key: DocumentKey, value: unknown): boolean => {
    const last = entry(key);
    if (value === last.sent) return false;
    if (sameListAs(value, last.sent)) {
      // Later changes are made from this list, so it stands for the sent
      // one from now on (and goes back as it would, should that save fail).
      const revision = revisionOf.get(last.sent as unknown[]);
      if (revision !== undefined) revisionOf.set(value as unknown[], revision);
      last.sent = value;
      return false;
    }
    return true;
  };

  const freshName = (list: unknown[]): string => {
    named += 1;
    const revision = `p${mark}-${named}`;
    revisionOf.set(list, revision);
    return revision;
  };
  const nameOf = (list: unknown[]): string => revisionOf.get(list) ?? freshName(list);

  /**
   * `list` as a change from the list the host holds once the saves under
   * way succeed, when the way there is known; null when it must go whole.
   */
  const changeTo = (last: MemberEntry, list: unknown[]): ListChangeMessage | null => {
    const base = last.sentRevision;
    if (!hostNamesLists || last.sendWhole || base === null) return null;
    const found = stepsSince(list, (ancestor) => {
      const revision = revisionOf.get(ancestor);
      return revision !== undefined && pathBetween(last, base, revision) !== null;
    });
    if (found === null) return null;
    const from = revisionOf.get(found.ancestor) as string;
    // The way from the base, folded into one step: the host applies it in
    // one pass, and the next heartbeat folds on from here, not from scratch.
    const folded = last.folded;
    const prefix =
      folded !== null && folded.base === base && folded.revision === from
        ? folded.steps
        : (pathBetween(last, base, from) as ListStep[]);
    const revision = nameOf(list);
    if (revision !== from) last.paths.set(revision, { parent: from, steps: found.steps });
    const steps = foldSteps([...prefix, ...found.steps]);
    last.folded = { base, revision, steps };
    return { base, revision, steps };
  };

  /** Drops the ways that start from no list the host holds or may hold. */
  const prune = (key: DocumentKey, last: MemberEntry) => {
    const roots = new Set<string | null>([last.heldRevision, last.sentRevision]);
    for (const ticket of pending.values()) {
      const listKey = key as RecordListKey;
      roots.add(ticket.changes[listKey]?.revision ?? ticket.revisions[listKey] ?? null);
    }
    for (const revision of [...last.paths.keys()]) {
      let at = last.paths.get(revision);
      let useful = false;
      for (let hops = 0; at !== undefined && hops <= last.paths.size; hops += 1) {
        if (roots.has(at.parent)) {
          useful = true;
          break;
        }
        at = last.paths.get(at.parent);
      }
      if (!useful) last.paths.delete(revision);
    }
  };

  return {
    hostHolds,

    unsent(state) {
      const changed: Partial<DocumentMembers> = {};
      for (const key of documentKeys) {
        if (differsFromSent(key, state[key])) changed[key] = state[key];
      }
      return changed;
    },

    owed(state) {
      // Only the members that failed are looked at, each by reference: the
      // heartbeat asks this every few seconds, at any length of the history.
      const owed: Partial<DocumentMembers> = {};
      for (const [key, last] of entries) {
        if (last.failed && differsFromSent(key, state[key])) owed[key] = state[key];
      }
      return owed;
    },

    underway(state) {
      const carried: Partial<DocumentMembers> = {};
      for (const [key, last] of entries) {
        if (last.sentOrder > last.answeredOrder) carried[key] = state[key];
      }
      return carried;
    },

    nothingFailed(state) {
      for (const [key, last] of entries) {
        if (last.failed && !sameContent(state[key], last.held)) return false;
      }
      return true;
    },

    sending(members, options = {}) {
      order += 1;
      const changes: SaveTicket["changes"] = {};
      const revisions: SaveTicket["revisions"] = {};
      for (const key of documentKeys) {
        if (!(key in members)) continue;
        const last = entry(key);
        const value = members[key];
        if (recordListKeys.has(key)) {
          const listKey = key as RecordListKey;
          if (Array.isArray(value)) {
            // An import names its lists afresh: a list it keeps as loaded
            // still has the host's name, which no page may give.
            const change = options.whole === true ? null : changeTo(last, value);
            if (change !== null) changes[listKey] = change;
            else revisions[listKey] = options.whole === true ? freshName(value) : nameOf(value);
            last.sentRevision = change?.revision ?? (revisions[listKey] as string);
          } else {
            // The host names no list that is not one.
            last.sentRevision = null;
          }
          last.sendWhole = false;
        }
        last.sent = value;
        last.sentOrder = order;
      }
      const ticket = { order, members, changes, revisions };
      pending.set(order, ticket);
      return ticket;
    },

    answered(ticket, succeeded, answer) {
      pending.delete(ticket.order);
      const told = revisionsIn(answer?.revisions);
      if (told !== null) hostNamesLists = true;
      const stale = new Set(Array.isArray(answer?.staleChanges) ? answer.staleChanges : []);
      for (const key of documentKeys) {
        const carried = key in ticket.members;
        if (!carried && !entries.has(key)) continue;
        const last = entry(key);
        // An answer that comes after a later one's says nothing new.
        const latest = carried && ticket.order >= last.answeredOrder;
        if (latest) {
          last.answeredOrder = ticket.order;
          last.failed = !succeeded;
          if (succeeded) last.held = ticket.members[key];
          // Unless a later save carries the member again, it goes back to
          // what the host holds, and the next save sends the store's value
          // whenever that differs.
          else if (last.sentOrder === ticket.order) last.sent = last.held;
        }
        if (!recordListKeys.has(key)) continue;
        const listKey = key as RecordListKey;
        if (told !== null) last.heldRevision = told.get(key) ?? null;
        else if (latest && succeeded) {
          last.heldRevision =
            ticket.changes[listKey]?.revision ?? ticket.revisions[listKey] ?? null;
        }
        // With no save of the list under way, the host holds what it said.
        if (last.sentOrder <= last.answeredOrder) last.sentRevision = last.heldRevision;
        if (stale.has(key)) last.sendWhole = true;
        prune(key, last);
      }
    },
  };
}
