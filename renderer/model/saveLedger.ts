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
import { changeOf } from "./listChanges";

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

/** A save under way: the members it carries, in the order saves were sent. */
export interface SaveTicket {
  readonly order: number;
  readonly members: Partial<DocumentMembers>;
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
}

export interface SaveLedger {
  /** Records what the host is known to hold, as a load answers it. */
  hostHolds(members: Partial<DocumentMembers>): void;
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
  /** Notes that a save carrying `members` goes out now. */
  sending(members: Partial<DocumentMembers>): SaveTicket;
  /**
   * Notes the outcome of a save. The host runs the saves one after another
   * and answers them in that order, so the latest success is what it holds.
   */
  answered(ticket: SaveTicket, succeeded: boolean): void;
}

/**
 * Whether `list` was made from `sent` by a change that left every element
 * where it was (an edit that matched no record, a deletion of nothing), so
 * the host already holds the same list.
 */
function sameListAs(list: unknown, sent: unknown): boolean {
  if (!Array.isArray(list)) return false;
  const change = changeOf(list);
  return (
    change !== null &&
    change.from === sent &&
    change.removed.length === 0 &&
    change.added.length === 0
  );
}

/** A ledger that knows nothing of the host yet: every member reads as changed. */
export function createSaveLedger(): SaveLedger {
  let order = 0;
  const entries = new Map<DocumentKey, MemberEntry>();
  const hostHolds = (members: Partial<DocumentMembers>) => {
    for (const key of documentKeys) {
      if (key in members)
        entries.set(key, {
          sent: members[key],
          sentOrder: 0,
          held: members[key],
          answeredOrder: 0,
          failed: false,
        });
    }
  };
  const entry = (key: DocumentKey): MemberEntry => {
    let found = entries.get(key);
    if (found === undefined) {
      // Nothing stored can be this value, so whatever the store holds differs from it.
      const unknown = Symbol("unknown");
      found = { sent: unknown, sentOrder: 0, held: unknown, answeredOrder: 0, failed: false };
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
      last.sent = value;
      return false;
    }
    return true;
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
        if (last.failed && state[key] !== last.held) return false;
      }
      return true;
    },

    sending(members) {
      order += 1;
      for (const key of documentKeys) {
        if (!(key in members)) continue;
        const last = entry(key);
        last.sent = members[key];
        last.sentOrder = order;
      }
      return { order, members };
    },

    answered(ticket, succeeded) {
      for (const key of documentKeys) {
        if (!(key in ticket.members)) continue;
        const last = entry(key);
        // An answer that comes after a later one's says nothing new.
        if (ticket.order < last.answeredOrder) continue;
        last.answeredOrder = ticket.order;
        last.failed = !succeeded;
        if (succeeded) last.held = ticket.members[key];
        // Unless a later save carries the member again, it goes back to
        // what the host holds, and the next save sends the store's value
        // whenever that differs.
        else if (last.sentOrder === ticket.order) last.sent = last.held;
      }
    },
  };
}
