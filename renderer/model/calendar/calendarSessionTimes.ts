// What the calendar and the statistics read from a session's two time
// texts, worked out once per session and kept. Parsing the texts and finding
// local days costs microseconds per session, and the statistics view asks
// the same questions of every recorded session on every render; records are
// replaced, never changed in place, when edited, but each fact is still
// checked against the texts it came from before it is reused. A change of
// the machine's time zone drops everything, since local days move with it.
import { dateKeyOf, localDate } from "./calendarDates";
import { instantOf, maxSessionSpanMs } from "./calendarSpans";
import { isObject } from "../records";
import type { Session } from "../types";

export interface SessionTimes {
  session: Session;
  /** The texts the facts were read from. */
  startedAt: unknown;
  endedAt: unknown;
  /** Epoch milliseconds; NaN when unreadable. */
  startMs: number;
  endMs: number;
  /** Day pieces as pairs of local midnight (ms) and whole seconds; empty when the span is unusable. */
  pieces: number[];
  /** Start and end on different local dates. */
  isSplit: boolean;
  /** Both times readable but further apart than any phase can be. */
  overlong: boolean;
  /** Local clock of the start and of the end; NaN when unreadable. */
  startHour: number;
  startMinute: number;
  startWeekday: number;
  endHour: number;
  /** The distraction list whose times are in `distractionMs`, filled on first use. */
  distractionList?: unknown;
  distractionMs?: number[];
  distractionHours?: number[];
}

/** One local calendar day. */
export interface DayInfo {
  startMs: number;
  year: number;
  monthIndex: number;
  day: number;
  key: string;
  nextStartMs: number;
}

let perSession = new WeakMap<object, SessionTimes>();
let perList = new WeakMap<readonly unknown[], (SessionTimes | null)[]>();
let days = new Map<number, DayInfo>();
let dayNumbers = new Map<number, DayInfo>();

// Instants whose local offsets tell time zones apart well enough for local
// days: winter and summer of a past year and of a recent one.
const probeInstants = [
  Date.UTC(2001, 0, 15),
  Date.UTC(2001, 6, 15),
  Date.UTC(2025, 0, 15),
  Date.UTC(2025, 6, 15),
].map((ms) => new Date(ms));

/** A fingerprint of the local time zone; reading four offsets is far cheaper than asking for its name. */
function currentZone(): string {
  return probeInstants.map((date) => date.getTimezoneOffset()).join(",");
}

let zone = currentZone();

/**
 * A mark of the local time zone, for facts derived from the local days
 * kept elsewhere: equal marks mean the same days.
 */
export function timeZoneMark(): string {
  return currentZone();
}

/** Drops every kept fact when the time zone changed since the last look. */
function checkZone(): void {
  const now = currentZone();
  if (now === zone) return;
  zone = now;
  perSession = new WeakMap();
  perList = new WeakMap();
  days = new Map();
  dayNumbers = new Map();
}

const dayMs = 86_400_000;
const minuteMs = 60_000;
const hourMs = 3_600_000;

/**
 * The day number of a local date: days since 1970-01-01 of its wall-clock
 * reading. An instant's wall clock is the instant moved by the offset in
 * force at that instant, so this is exact on days when the clock changes.
 */
function localDayNumber(wallMs: number): number {
  return Math.floor(wallMs / dayMs);
}

function remainder(value: number, divisor: number): number {
  return ((value % divisor) + divisor) % divisor;
}

function dayByNumber(number: number): DayInfo {
  let info = dayNumbers.get(number);
  if (!info) {
    const date = new Date(number * dayMs);
    const [year, monthIndex, day] = [date.getUTCFullYear(), date.getUTCMonth(), date.getUTCDate()];
    info = {
      startMs: localDate(year, monthIndex, day).getTime(),
      year,
      monthIndex,
      day,
      key: dateKeyOf(year, monthIndex, day),
      nextStartMs: localDate(year, monthIndex, day + 1).getTime(),
    };
    dayNumbers.set(number, info);
    days.set(info.startMs, info);
  }
  return info;
}

/** The local day that begins at a local midnight (as the day pieces give them). */
export function dayInfo(dayStartMs: number): DayInfo {
  const info = days.get(dayStartMs);
  if (info) return info;
  const start = new Date(dayStartMs);
  return dayByNumber(localDayNumber(dayStartMs - start.getTimezoneOffset() * minuteMs));
}

/**
 * The start instant of a list element (epoch ms), NaN for an element that
 * is not a record or a start that is not a time. With `endInstantOf`, the
 * one reading of a session's times that every index of times shares.
 */
export function startInstantOf(element: unknown): number {
  return isObject(element) ? instantOf(element.startedAt) : Number.NaN;
}

/** The end instant of a list element, as `startInstantOf` reads the start. */
export function endInstantOf(element: unknown): number {
  return isObject(element) ? instantOf(element.endedAt) : Number.NaN;
}

function readTimes(session: Session): SessionTimes {
  const startMs = startInstantOf(session);
  const endMs = endInstantOf(session);
  const startWall = startMs - new Date(startMs).getTimezoneOffset() * minuteMs;
  const endWall = endMs - new Date(endMs).getTimezoneOffset() * minuteMs;
  const startDay = localDayNumber(startWall);
  const overlong = endMs - startMs > maxSessionSpanMs;
  // Cut at local midnights (a day on which the clock changes holds 23 or 25
  // hours), each piece rounded to whole seconds by itself, halves up.
  const pieces: number[] = [];
  if (endMs > startMs && !overlong) {
    let cursor = startMs;
    for (let number = startDay; cursor < endMs; number += 1) {
      const day = dayByNumber(number);
      const pieceEnd = Math.min(endMs, day.nextStartMs);
      const seconds = Math.round((pieceEnd - cursor) / 1000);
      if (seconds > 0) pieces.push(day.startMs, seconds);
      cursor = pieceEnd;
    }
  }
  const startClock = remainder(startWall, dayMs);
  return {
    session,
    startedAt: session.startedAt,
    endedAt: session.endedAt,
    startMs,
    endMs,
    pieces,
    isSplit: startDay !== localDayNumber(endWall),
    overlong,
    startHour: Math.floor(startClock / hourMs),
    startMinute: Math.floor(remainder(startClock, hourMs) / minuteMs),
    // 1 January 1970 was a Thursday.
    startWeekday: remainder(startDay + 4, 7),
    endHour: Math.floor(remainder(endWall, dayMs) / hourMs),
  };
}

function isCurrent(
  times: SessionTimes | null | undefined,
  session: unknown,
): times is SessionTimes {
  return (
    times != null &&
    times.session === session &&
    times.startedAt === times.session.startedAt &&
    times.endedAt === times.session.endedAt
  );
}

function timesOfRecord(session: unknown): SessionTimes | null {
  if (!isObject(session)) return null;
  const kept = perSession.get(session);
  if (isCurrent(kept, session)) return kept;
  const times = readTimes(session as unknown as Session);
  perSession.set(session, times);
  return times;
}

/** The facts of one session; null for a list element that is not a record. */
export function sessionTimes(session: unknown): SessionTimes | null {
  checkZone();
  return timesOfRecord(session);
}

/** The facts of every session of a list, by position; null for elements that are not records. */
export function sessionTimesOf(sessions: readonly unknown[]): (SessionTimes | null)[] {
  checkZone();
  let kept = perList.get(sessions);
  if (!kept || kept.length !== sessions.length) {
    kept = new Array<SessionTimes | null>(sessions.length).fill(null);
    perList.set(sessions, kept);
  }
  for (let index = 0; index < sessions.length; index += 1) {
    const session = sessions[index];
    const times = kept[index];
    if (times === null ? isObject(session) : !isCurrent(times, session)) {
      kept[index] = timesOfRecord(session);
    }
  }
  return kept;
}

/**
 * Epoch milliseconds and local hours of a session's distractions, in list
 * order (NaN for a time that is not a date); kept with the session's facts
 * while its list is the same array with the same times.
 */
export function distractionTimes(times: SessionTimes): { ms: number[]; hours: number[] } {
  const list: unknown = times.session.distractions;
  const items = Array.isArray(list) ? list : [];
  const keptMs = times.distractionMs;
  if (times.distractionList === list && keptMs && keptMs.length === items.length) {
    return { ms: keptMs, hours: times.distractionHours ?? [] };
  }
  const ms = items.map((item) => (isObject(item) ? instantOf(item.at) : Number.NaN));
  const hours = ms.map((value) => new Date(value).getHours());
  times.distractionList = list;
  times.distractionMs = ms;
  times.distractionHours = hours;
  return { ms, hours };
}
