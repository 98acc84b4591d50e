import { withZone } from "../../test/zone";
import { describe, expect, it } from "vitest";
import {
  localIso,
  project,
  projectA,
  projectB,
  sessionFor,
  task,
} from "../../model/calendar/calendarFixtures";
import type { Session } from "../../model/types";
import type { SessionTimes } from "./sessionFormModel";
import {
  categoryOptions,
  checkSessionForm,
  clampCount,
  editedSessionValues,
  errorTexts,
  fieldLimits,
  newSessionValues,
  projectOptions,
  ratingOptions,
  loadSession,
  readSessionStart,
  sessionChanges,
  spreadDistractions,
  taskOptions,
  typeOptions,
  type SessionFormValues,
} from "./sessionFormModel";

const now = new Date("2025-03-07T14:37:20");
const archived = { ...project("proj-old", "Antiguo"), isArchived: true };

/** Times that the user gave, as the checks hand them on. */
function timesAt(start: Date, durationSec: number): SessionTimes {
  return { start, end: new Date(start.getTime() + durationSec * 1000), durationSec, retimed: true };
}

function formValues(fields: Partial<SessionFormValues> = {}): SessionFormValues {
  return { ...newSessionValues([projectA], undefined, now), ...fields };
}

describe("values of a new session", () => {
  it("proposes the first open project, today at the current minute and 25 minutes", () => {
    expect(newSessionValues([archived, projectB, projectA], undefined, now)).toMatchObject({
      projectId: projectB.id,
      taskId: "",
      dateKey: "2025-03-07",
      startTime: "14:37",
      durationText: "25",
      type: "pomodoro",
      focusRating: "",
      distractionCount: 0,
      distractionCategory: "otra",
      blockerWarnings: 0,
    });
  });

  it.each([
    [[archived], archived.id],
    [[], ""],
  ])("falls back to the first project, or none", (projects, projectId) => {
    expect(newSessionValues(projects, undefined, now).projectId).toBe(projectId);
  });

  it("takes the proposed day with the current time", () => {
    const values = newSessionValues([projectA], new Date("2025-03-02T00:00"), now);
    expect([values.dateKey, values.startTime]).toEqual(["2025-03-02", "14:37"]);
  });
});

describe("values of a recorded session", () => {
  it("loads every field, the duration in whole minutes", () => {
    const session = sessionFor("2025-03-05T09:10:30", 25 * 60 + 40, {
      taskId: "task-1",
      note: "Informe",
      type: "stopwatch",
      focusRating: 4,
      focusNote: "Bien",
      blockerWarnings: 3,
      distractions: [
        { at: localIso("2025-03-05T09:12"), category: "ruido" },
        { at: localIso("2025-03-05T09:20"), category: "móvil" },
      ],
    });
    expect(editedSessionValues(session)).toEqual({
      projectId: projectA.id,
      taskId: "task-1",
      dateKey: "2025-03-05",
      startTime: "09:10",
      durationText: "26",
      type: "stopwatch",
      note: "Informe",
      focusRating: "4",
      focusNote: "Bien",
      distractionCount: 2,
      distractionCategory: "ruido",
      blockerWarnings: 3,
    });
  });

  it("reads what a damaged record lacks as empty fields", () => {
    const session = { id: "sess_x", startedAt: "ayer" } as unknown as Session;
    expect(editedSessionValues(session)).toMatchObject({
      projectId: "",
      dateKey: "",
      startTime: "",
      durationText: "",
      type: "",
      distractionCount: 0,
      distractionCategory: "otra",
    });
  });
});

describe("checks", () => {
  it.each<[Partial<SessionFormValues>, string | null]>([
    [{ projectId: "", durationText: "" }, errorTexts.noProject],
    [{ durationText: "", startTime: "" }, errorTexts.noDuration],
    [{ durationText: "0" }, errorTexts.noDuration],
    [{ durationText: "-5" }, errorTexts.noDuration],
    [{ startTime: "" }, errorTexts.invalidStart],
    [{ dateKey: "" }, errorTexts.invalidStart],
    [{ dateKey: "2025-02-30" }, errorTexts.invalidStart],
    [{ startTime: "14:38" }, errorTexts.futureStart],
    [{ dateKey: "2025-03-08", startTime: "08:00" }, errorTexts.futureStart],
    // A session that starts now may end in the future.
    [{ startTime: "14:37" }, null],
    [{ dateKey: "2025-03-06", startTime: "23:59", durationText: "720" }, null],
  ])("%o gives %s", (fields, error) => {
    const result = checkSessionForm(formValues(fields), now);
    expect(result.ok ? null : result.error).toBe(error);
  });

  it("measures the interval from the start at whole minutes", () => {
    const result = checkSessionForm(formValues({ startTime: "10:20", durationText: "25" }), now);
    expect(result).toEqual({
      ok: true,
      start: new Date("2025-03-07T10:20"),
      end: new Date("2025-03-07T10:45"),
      durationSec: 1500,
      retimed: true,
    });
  });

  it("builds the start on the local clock, also on the day it changes", () => {
    // Madrid's clock moves from 02:00 to 03:00 that night.
    withZone("Europe/Madrid", () => {
      expect(readSessionStart("2025-03-30", "03:30")).toEqual({
        start: new Date("2025-03-30T01:30:00.000Z"),
      });
    });
    expect(readSessionStart("2025-03-30", "1:30")).toEqual({ error: errorTexts.invalidStart });
  });

  // Madrid skips 02:00 to 03:00 on 30 March 2025; Santiago skips 00:00 to
  // 01:00 on 7 September 2025.
  it.each([
    ["Europe/Madrid", "2025-03-30", "02:30"],
    ["Europe/Madrid", "2025-03-30", "02:00"],
    ["America/Santiago", "2025-09-07", "00:30"],
  ])("refuses a start that the clock skips in %s: %s %s", (zone, dateKey, startTime) => {
    withZone(zone, () => {
      expect(readSessionStart(dateKey, startTime)).toEqual({ error: errorTexts.skippedStart });
      const result = checkSessionForm(formValues({ dateKey, startTime }), new Date("2025-10-01"));
      expect(result).toEqual({ ok: false, error: errorTexts.skippedStart });
    });
  });
});

describe("number fields", () => {
  it.each([
    ["150", 100, 100],
    ["-3", 100, 0],
    ["", 100, 0],
    ["42", 100, 42],
    ["12000", 9999, 9999],
  ])("%s typed within 0 and %s is %s", (typed, limit, kept) => {
    expect(clampCount(typed, limit)).toBe(kept);
  });

  it("accepts an edited session's own larger values as limits", () => {
    expect(fieldLimits(null)).toEqual({
      durationMin: 720,
      distractions: 100,
      blockerWarnings: 9999,
    });
    const thirteenHours = sessionFor("2025-03-05T08:00", 13 * 3600, { type: "stopwatch" });
    expect(fieldLimits(editedSessionValues(thirteenHours)).durationMin).toBe(780);
  });
});

describe("distractions", () => {
  it("places the first at the start and spreads the others evenly", () => {
    const start = new Date("2025-03-07T09:00").getTime();
    expect(spreadDistractions(4, "ruido", start, 3600).map((item) => item.at)).toEqual(
      ["09:00", "09:15", "09:30", "09:45"].map((time) => localIso(`2025-03-07T${time}`)),
    );
    expect(spreadDistractions(3, "otra", start, 1500).map((item) => item.at)).toEqual(
      ["09:00:00", "09:08:20", "09:16:40"].map((time) => localIso(`2025-03-07T${time}`)),
    );
    expect(spreadDistractions(0, "otra", start, 1500)).toEqual([]);
  });

  it("rounds down to a whole millisecond", () => {
    const [, second] = spreadDistractions(3, "otra", 0, 1);
    expect(second.at).toBe("1970-01-01T00:00:00.333Z");
  });
});

describe("the saved record", () => {
  it("keeps an unchanged session's recorded times and distractions", () => {
    const recorded = sessionFor("2025-03-05T09:10:30.512", 25 * 60 + 40, {
      distractions: [{ at: localIso("2025-03-05T09:12:05"), category: "ruido" }],
    });
    const loaded = loadSession(recorded);
    const values = { ...loaded.values, note: "Solo la nota" };
    const result = checkSessionForm(values, now, loaded);
    expect(result).toMatchObject({
      ok: true,
      start: new Date(recorded.startedAt),
      durationSec: 1540,
      retimed: false,
    });
    const changes = sessionChanges(values, result as SessionTimes, loaded.values);
    for (const key of ["startedAt", "durationSec", "endedAt", "distractions"]) {
      expect(key in changes).toBe(false);
    }
  });

  it.each<[string, Partial<SessionFormValues>, object]>([
    // The length as typed, from the recorded start.
    [
      "the length",
      { durationText: "30" },
      { startedAt: localIso("2025-03-05T09:10:30.512"), durationSec: 1800 },
    ],
    // The start as typed, with the recorded length.
    [
      "the start",
      { startTime: "09:20" },
      { startedAt: localIso("2025-03-05T09:20"), durationSec: 1540 },
    ],
    [
      "the date",
      { dateKey: "2025-03-04" },
      { startedAt: localIso("2025-03-04T09:10"), durationSec: 1540 },
    ],
    // Typed and typed back: nothing changed.
    ["nothing", { startTime: "09:10", durationText: "26" }, {}],
  ])("rounds only what the user changed: %s", (_what, change, expected) => {
    const recorded = sessionFor("2025-03-05T09:10:30.512", 25 * 60 + 40);
    const loaded = loadSession(recorded);
    const values = { ...loaded.values, ...change };
    const result = checkSessionForm(values, now, loaded);
    expect(result.ok).toBe(true);
    const changes = sessionChanges(values, result as SessionTimes, loaded.values);
    expect(changes).toMatchObject(expected);
    if ("durationSec" in expected) {
      const startMs = new Date(changes.startedAt!).getTime();
      expect(changes.endedAt).toBe(new Date(startMs + changes.durationSec! * 1000).toISOString());
    } else {
      expect("startedAt" in changes).toBe(false);
    }
  });

  // Madrid's clock goes back from 03:00 to 02:00 on 26 October 2025 and
  // Santiago's from 00:00 to 23:00 on 5 April 2025: both hours come twice.
  it.each([
    ["Europe/Madrid", "2025-10-26T01:30:00.000Z", "02:30"],
    ["America/Santiago", "2025-04-06T03:30:00.000Z", "23:30"],
  ])(
    "keeps the second time of a repeated hour in %s while its date and time stay",
    (zone, iso, clock) => {
      withZone(zone, () => {
        const recorded = sessionFor("2025-01-01T00:00", 1500, {
          startedAt: iso,
          endedAt: new Date(new Date(iso).getTime() + 1500_000).toISOString(),
        });
        const loaded = loadSession(recorded);
        expect(loaded.values.startTime).toBe(clock);
        const later = new Date("2025-12-01T12:00Z");
        const kept = checkSessionForm({ ...loaded.values, durationText: "30" }, later, loaded);
        expect(kept).toMatchObject({ ok: true, start: new Date(iso), durationSec: 1800 });
      });
    },
  );

  it.each<[Partial<SessionFormValues>]>([
    [{ distractionCount: 2 }],
    [{ distractionCategory: "móvil" }],
  ])("rebuilds the distractions once %o changes", (change) => {
    const recorded = sessionFor("2025-03-05T09:00", 3600, {
      distractions: [{ at: localIso("2025-03-05T09:40"), category: "ruido" }],
    });
    const loaded = editedSessionValues(recorded);
    const values = { ...loaded, ...change };
    const changes = sessionChanges(values, timesAt(new Date("2025-03-05T09:00"), 3600), loaded);
    expect(changes.distractions).toEqual(
      spreadDistractions(
        values.distractionCount,
        values.distractionCategory,
        new Date("2025-03-05T09:00").getTime(),
        3600,
      ),
    );
  });

  it("gives absent optional fields as undefined, so an update removes them", () => {
    const values = formValues({ note: "   ", focusNote: " ", focusRating: "", taskId: "" });
    const changes = sessionChanges(values, timesAt(new Date("2025-03-07T10:00"), 1500), null);
    for (const key of ["note", "focusNote", "focusRating", "taskId"]) {
      expect(key in changes && changes[key as keyof Session] === undefined).toBe(true);
    }
    expect(changes.distractions).toEqual([]);
  });

  it("trims the texts and reads the rating as a number", () => {
    const values = formValues({
      note: "  Informe ",
      focusNote: " Bien ",
      focusRating: "5",
      taskId: "t",
    });
    expect(sessionChanges(values, timesAt(new Date("2025-03-07T10:00"), 1500), null)).toMatchObject(
      {
        note: "Informe",
        focusNote: "Bien",
        focusRating: 5,
        taskId: "t",
        type: "pomodoro",
        blockerWarnings: 0,
      },
    );
  });

  it("keeps a type that the record did not have absent", () => {
    const values = formValues({ type: "" });
    expect(
      "type" in sessionChanges(values, timesAt(new Date("2025-03-07T10:00"), 1500), values),
    ).toBe(false);
  });
});

describe("select entries", () => {
  const labels = (options: { label: string }[]) => options.map((option) => option.label);

  it("lists every project with archived ones marked, and a deleted one as —", () => {
    expect(labels(projectOptions([projectA, archived], projectA.id))).toEqual([
      "Alfa",
      "Antiguo (Archivado)",
    ]);
    expect(projectOptions([projectA], "proj-deleted")).toEqual([
      { value: projectA.id, label: "Alfa" },
      { value: "proj-deleted", label: "—" },
    ]);
    expect(projectOptions([], "")).toEqual([{ value: "", label: "—" }]);
  });

  it("offers open tasks and adds only the current archived or deleted one", () => {
    const tasks = [task("t1", "Informe"), task("t2", "Viejo", { status: "archivada" })];
    expect(labels(taskOptions(tasks, ""))).toEqual(["Sin tarea", "Informe"]);
    expect(taskOptions(tasks, "t2").at(-1)).toEqual({ value: "t2", label: "Viejo (Archivada)" });
    expect(taskOptions(tasks, "t9").at(-1)).toEqual({ value: "t9", label: "—" });
  });

  it("adds an unknown type, rating or category as it is stored", () => {
    expect(labels(typeOptions("pomodoro"))).toEqual([
      "Pomodoro (Trabajo)",
      "Descanso Corto",
      "Descanso Largo",
      "Cronómetro Libre",
      "Cuenta Atrás",
    ]);
    expect(typeOptions("meditacion").at(-1)).toEqual({ value: "meditacion", label: "meditacion" });
    expect(typeOptions("").at(-1)).toEqual({ value: "", label: "—" });
    expect(labels(ratingOptions(""))).toEqual([
      "Sin valorar",
      "1 de 5",
      "2 de 5",
      "3 de 5",
      "4 de 5",
      "5 de 5",
    ]);
    expect(ratingOptions("7").at(-1)).toEqual({ value: "7", label: "7 de 5" });
    expect(labels(categoryOptions("otra"))).toEqual([
      "pensamientos",
      "cansancio",
      "ruido",
      "móvil",
      "personas",
      "otra",
    ]);
    expect(categoryOptions("café").at(-1)).toEqual({ value: "café", label: "café" });
  });
});
