// Grouping of rated sessions and of distractions. The analytics group by
// cheap keys (an hour, a project id) and turn keys into labels once per
// group, not once per session: several keys may share one label (two
// projects of the same name), and such groups are merged.
import { instantOf } from "../calendar/calendarSpans";
import { isObject } from "../records";
import type { Session } from "../types";

export interface RatingGroup {
  label: string;
  /** Mean rating, not rounded. */
  average: number;
  count: number;
}

export interface CountGroup {
  label: string;
  count: number;
}

/** The session's rating when it is a whole number from 1 to 5, else null. */
export function ratingOf(session: Session): number | null {
  const rating: unknown = session.focusRating;
  return typeof rating === "number" && Number.isInteger(rating) && rating >= 1 && rating <= 5
    ? rating
    : null;
}

interface Sum {
  total: number;
  count: number;
}

/**
 * Sums merged by label, walking the keys in the order given: each label
 * stands where the first of its keys did.
 */
function mergedByLabel<K>(
  entries: Iterable<readonly [K, Sum]>,
  labelOf: (key: K) => string,
): Map<string, Sum> {
  const merged = new Map<string, Sum>();
  for (const [key, { total, count }] of entries) {
    const label = labelOf(key);
    const sum = merged.get(label);
    if (sum) {
      sum.total += total;
      sum.count += count;
    } else {
      merged.set(label, { total, count });
    }
  }
  return merged;
}

function ratingGroupsOf(merged: Map<string, Sum>): RatingGroup[] {
  return [...merged].map(([label, { total, count }]) => ({ label, average: total / count, count }));
}

/** Largest count first, equal counts by label in alphabetical order. */
function countGroupsOf(merged: Map<string, Sum>): CountGroup[] {
  return [...merged].map(([label, { count }]) => ({ label, count })).sort(byCountThenLabel);
}

/** Sums of values per key; the map keeps the keys' order of first occurrence. */
export class KeyedSums<K> {
  readonly sums = new Map<K, Sum>();

  add(key: K, value: number): void {
    const sum = this.sums.get(key);
    if (sum) {
      sum.total += value;
      sum.count += 1;
    } else {
      this.sums.set(key, { total: value, count: 1 });
    }
  }

  get(key: K): Sum | undefined {
    return this.sums.get(key);
  }

  /** The sums merged by label, each label where the first of its keys occurred. */
  byLabel(labelOf: (key: K) => string): Map<string, Sum> {
    return mergedByLabel(this.sums, labelOf);
  }

  ratingGroups(labelOf: (key: K) => string): RatingGroup[] {
    return ratingGroupsOf(this.byLabel(labelOf));
  }

  /** Largest count first, equal counts by label in alphabetical order. */
  countGroups(labelOf: (key: K) => string): CountGroup[] {
    return countGroupsOf(this.byLabel(labelOf));
  }
}

interface RankedSum extends Sum {
  /** The rank of the first session in the list that added to the sum (the largest). */
  rank: number;
  /** Where in that session the first addition came from (a distraction's place in its list). */
  at: number;
}

/** Whether a first addition at (rank, at) comes before one at (otherRank, otherAt). */
function earlier(rank: number, at: number, otherRank: number, otherAt: number): boolean {
  return rank > otherRank || (rank === otherRank && at < otherAt);
}

/**
 * Sums of values per key that can be taken back out as well as added. The
 * keys' order of first occurrence is kept as the rank of the first session
 * that added to each (ranks fall along the list, see WorkIndex.ranks), so
 * that sessions may be added and removed in any order. When the first
 * session of a key is taken out the sum no longer knows which is first now:
 * `remove` says so, and the caller ranks the key again (`rankAgain`).
 * Values are whole numbers (ratings, counts), so the sums come out exactly
 * as if the remaining sessions had been added alone.
 */
export class RankedSums<K> {
  readonly sums = new Map<K, RankedSum>();

  add(key: K, value: number, rank: number, at = 0): void {
    const sum = this.sums.get(key);
    if (!sum) {
      this.sums.set(key, { total: value, count: 1, rank, at });
      return;
    }
    sum.total += value;
    sum.count += 1;
    if (earlier(rank, at, sum.rank, sum.at)) {
      sum.rank = rank;
      sum.at = at;
    }
  }

  /** Takes one addition back out; true when it was the key's first and others remain. */
  remove(key: K, value: number, rank: number, at = 0): boolean {
    const sum = this.sums.get(key);
    if (!sum) return false;
    sum.total -= value;
    sum.count -= 1;
    if (sum.count <= 0) {
      this.sums.delete(key);
      return false;
    }
    return sum.rank === rank && sum.at === at;
  }

  /** Whether the key's first addition is still taken to be the one at (rank, at). */
  isFirst(key: K, rank: number, at = 0): boolean {
    const sum = this.sums.get(key);
    return sum !== undefined && sum.rank === rank && sum.at === at;
  }

  /** Forgets the key's first addition, before `rankAgain` offers the remaining ones. */
  forgetFirst(key: K): void {
    const sum = this.sums.get(key);
    if (sum) {
      sum.rank = Number.NEGATIVE_INFINITY;
      sum.at = 0;
    }
  }

  /** Offers an addition of the key as its first one; the earliest offered stays. */
  rankAgain(key: K, rank: number, at = 0): void {
    const sum = this.sums.get(key);
    if (sum && earlier(rank, at, sum.rank, sum.at)) {
      sum.rank = rank;
      sum.at = at;
    }
  }

  get(key: K): Sum | undefined {
    return this.sums.get(key);
  }

  copy(): RankedSums<K> {
    const copy = new RankedSums<K>();
    for (const [key, sum] of this.sums) copy.sums.set(key, { ...sum });
    return copy;
  }

  /** The keys and their sums in order of first occurrence. */
  inOrder(): [K, Sum][] {
    return [...this.sums]
      .sort(([, a], [, b]) =>
        earlier(a.rank, a.at, b.rank, b.at) ? -1 : earlier(b.rank, b.at, a.rank, a.at) ? 1 : 0,
      )
      .map(([key, { total, count }]) => [key, { total, count }]);
  }

  /** The sums merged by label, each label where the first of its keys occurred. */
  byLabel(labelOf: (key: K) => string): Map<string, Sum> {
    return mergedByLabel(this.inOrder(), labelOf);
  }

  ratingGroups(labelOf: (key: K) => string): RatingGroup[] {
    return ratingGroupsOf(this.byLabel(labelOf));
  }

  /** Largest count first, equal counts by label in alphabetical order. */
  countGroups(labelOf: (key: K) => string): CountGroup[] {
    return countGroupsOf(this.byLabel(labelOf));
  }
}

/**
 * The same for small whole-number keys (an hour, a weekday), kept in
 * arrays: the analytics add to these once per rated session or
 * distraction, and a map lookup for each cost a good part of the sums.
 */
export class SmallKeyRankedSums extends RankedSums<number> {
  private readonly totals: Float64Array;
  private readonly counts: Float64Array;
  private readonly ranks: Float64Array;
  private readonly places: Float64Array;

  constructor(size: number) {
    super();
    this.totals = new Float64Array(size);
    this.counts = new Float64Array(size);
    this.ranks = new Float64Array(size);
    this.places = new Float64Array(size);
  }

  override add(key: number, value: number, rank: number, at = 0): void {
    if (this.counts[key] === 0 || earlier(rank, at, this.ranks[key], this.places[key])) {
      this.ranks[key] = rank;
      this.places[key] = at;
    }
    this.totals[key] += value;
    this.counts[key] += 1;
  }

  override remove(key: number, value: number, rank: number, at = 0): boolean {
    if (!(this.counts[key] > 0)) return false;
    this.totals[key] -= value;
    this.counts[key] -= 1;
    return this.counts[key] > 0 && this.ranks[key] === rank && this.places[key] === at;
  }

  override isFirst(key: number, rank: number, at = 0): boolean {
    return this.counts[key] > 0 && this.ranks[key] === rank && this.places[key] === at;
  }

  override forgetFirst(key: number): void {
    this.ranks[key] = Number.NEGATIVE_INFINITY;
    this.places[key] = 0;
  }

  override rankAgain(key: number, rank: number, at = 0): void {
    if (this.counts[key] > 0 && earlier(rank, at, this.ranks[key], this.places[key])) {
      this.ranks[key] = rank;
      this.places[key] = at;
    }
  }

  override get(key: number): Sum | undefined {
    return this.counts[key] > 0 ? { total: this.totals[key], count: this.counts[key] } : undefined;
  }

  override copy(): SmallKeyRankedSums {
    const copy = new SmallKeyRankedSums(this.totals.length);
    copy.totals.set(this.totals);
    copy.counts.set(this.counts);
    copy.ranks.set(this.ranks);
    copy.places.set(this.places);
    return copy;
  }

  override inOrder(): [number, Sum][] {
    this.sums.clear();
    this.counts.forEach((count, key) => {
      if (count > 0) {
        this.sums.set(key, {
          total: this.totals[key],
          count,
          rank: this.ranks[key],
          at: this.places[key],
        });
      }
    });
    return super.inOrder();
  }
}

export function byCountThenLabel(a: CountGroup, b: CountGroup): number {
  return b.count - a.count || a.label.localeCompare(b.label, "es");
}

export function distractionsOf(session: Session): unknown[] {
  return Array.isArray(session.distractions) ? session.distractions : [];
}

/** Rating groups of the rated sessions by a label, in order of first occurrence. */
export function ratingGroups(
  sessions: readonly Session[],
  labelOf: (session: Session) => string,
): RatingGroup[] {
  const sums = new KeyedSums<string>();
  for (const session of sessions) {
    const rating = ratingOf(session);
    if (rating !== null) sums.add(labelOf(session), rating);
  }
  return sums.ratingGroups((label) => label);
}

/**
 * Distractions counted by a label made from the session and the time of the
 * distraction; those whose time is not a valid date are skipped. Largest
 * count first, equal counts by label.
 */
export function distractionCounts(
  sessions: readonly Session[],
  labelOf: (session: Session, at: Date) => string,
): CountGroup[] {
  const sums = new KeyedSums<string>();
  for (const session of sessions) {
    for (const distraction of distractionsOf(session)) {
      if (!isObject(distraction)) continue;
      const atMs = instantOf(distraction.at);
      if (!Number.isNaN(atMs)) sums.add(labelOf(session, new Date(atMs)), 1);
    }
  }
  return sums.countGroups((label) => label);
}
