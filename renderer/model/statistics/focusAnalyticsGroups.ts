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

  /** New sums: these followed by `later`, as if `later`'s values were added after these. */
  followedBy(later: KeyedSums<K>): KeyedSums<K> {
    const joined = new KeyedSums<K>();
    for (const [key, { total, count }] of this.sums) joined.sums.set(key, { total, count });
    for (const [key, { total, count }] of later.sums) {
      const sum = joined.sums.get(key);
      if (sum) {
        sum.total += total;
        sum.count += count;
      } else {
        joined.sums.set(key, { total, count });
      }
    }
    return joined;
  }

  /**
   * The sums merged by label. Walking the keys in order of first occurrence
   * puts each label where the first of its keys occurred.
   */
  byLabel(labelOf: (key: K) => string): Map<string, Sum> {
    const merged = new Map<string, Sum>();
    for (const [key, { total, count }] of this.sums) {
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

  ratingGroups(labelOf: (key: K) => string): RatingGroup[] {
    return [...this.byLabel(labelOf)].map(([label, { total, count }]) => ({
      label,
      average: total / count,
      count,
    }));
  }

  /** Largest count first, equal counts by label in alphabetical order. */
  countGroups(labelOf: (key: K) => string): CountGroup[] {
    return [...this.byLabel(labelOf)]
      .map(([label, { count }]) => ({ label, count }))
      .sort(byCountThenLabel);
  }
}

/**
 * The same for small whole-number keys (an hour, a weekday), kept in arrays:
 * the analytics add to these once per rated session or distraction.
 */
export class IndexedSums extends KeyedSums<number> {
  private readonly totals: number[];
  private readonly counts: number[];
  private readonly order: number[] = [];

  constructor(size: number) {
    super();
    this.totals = new Array<number>(size).fill(0);
    this.counts = new Array<number>(size).fill(0);
  }

  override add(key: number, value: number): void {
    if (this.counts[key] === 0) this.order.push(key);
    this.totals[key] += value;
    this.counts[key] += 1;
  }

  override get(key: number): Sum | undefined {
    return this.counts[key] > 0 ? { total: this.totals[key], count: this.counts[key] } : undefined;
  }

  override followedBy(later: IndexedSums): IndexedSums {
    const joined = new IndexedSums(this.totals.length);
    for (const sums of [this, later]) {
      for (const key of sums.order) {
        if (joined.counts[key] === 0) joined.order.push(key);
        joined.totals[key] += sums.totals[key];
        joined.counts[key] += sums.counts[key];
      }
    }
    return joined;
  }

  override byLabel(labelOf: (key: number) => string): Map<string, Sum> {
    for (const key of this.order)
      this.sums.set(key, { total: this.totals[key], count: this.counts[key] });
    return super.byLabel(labelOf);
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
