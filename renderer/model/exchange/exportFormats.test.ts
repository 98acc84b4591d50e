import { describe, expect, it } from "vitest";
import { withZone } from "../../test/zone";
import { buildCsvExport, formatMinutes, guardCell } from "./csvExport";
import { exchangeDocument, projects, session, tasks } from "./exchangeFixtures";
import { filterSessions } from "./exportFilter";
import { buildJsonExport } from "./jsonExport";

const header =
  "ID;Fecha Inicio;Fecha Fin;Duración (min);Tipo;Proyecto;Nota;Tarea;Valoración;Distracciones;Nota de concentración;Avisos de distracción";

describe("filterSessions", () => {
  // 00:30 local time.
  const afterMidnight = session("late", { startedAt: new Date(2024, 5, 16, 0, 30).toISOString() });
  const sessions = [
    session("may", { startedAt: "2024-05-01T08:00:00.000Z" }),
    afterMidnight,
    session("other", { projectId: "proj-b", startedAt: "2024-06-20T10:00:00.000Z" }),
  ];
  const ids = (filter: Parameters<typeof filterSessions>[1]) =>
    filterSessions(sessions, filter).map((kept) => kept.id);

  it("places a session on its local day, not its UTC date", () => {
    // In Madrid, east of UTC, 00:30 local time is 22:30 UTC of the day before.
    withZone("Europe/Madrid", () => {
      const late = session("late", { startedAt: new Date(2024, 5, 16, 0, 30).toISOString() });
      const kept = (filter: Parameters<typeof filterSessions>[1]) =>
        filterSessions([late], filter).map((entry) => entry.id);
      expect(late.startedAt.slice(0, 10)).toBe("2024-06-15");
      expect(kept({ startDate: "2024-06-16", endDate: "2024-06-16" })).toEqual(["late"]);
      expect(kept({ startDate: "2024-06-15", endDate: "2024-06-15" })).toEqual([]);
    });
  });

  it.each([
    ["no filter", undefined, ["may", "late", "other"]],
    ["empty texts", { startDate: "", endDate: "", projectId: "" }, ["may", "late", "other"]],
    ["all projects", { projectId: "all" }, ["may", "late", "other"]],
    ["one project", { projectId: "proj-b" }, ["other"]],
    ["from a day on", { startDate: "2024-06-16" }, ["late", "other"]],
    ["up to a day", { endDate: "2024-06-16" }, ["may", "late"]],
    ["days and project", { startDate: "2024-06-01", projectId: "proj-a" }, ["late"]],
  ])("%s", (_name, filter, expected) => {
    expect(ids(filter)).toEqual(expected);
  });
});

describe("buildCsvExport", () => {
  it("writes the mark, the header and quoted lines joined by CRLF, with nothing after the last", () => {
    const text = buildCsvExport(
      [
        session("s1", {
          taskId: "task-1",
          note: 'Dijo "hola"; luego',
          focusRating: 4,
          distractions: [{ at: "2024-05-01T08:10:00.000Z", category: "móvil" }],
          focusNote: "bien",
          blockerWarnings: 2,
        }),
        session("s2", { projectId: "gone", durationSec: 9, type: "shortBreak", focusRating: 0 }),
      ],
      projects,
      tasks,
    );
    expect(text).toBe(
      "\uFEFF" +
        header +
        "\r\n" +
        '"s1";"2024-05-01T08:00:00.000Z";"2024-05-01T08:25:00.000Z";"25,0";"pomodoro";"Escritura";' +
        '"Dijo ""hola""; luego";"Capítulo 3";"4";"[{""at"":""2024-05-01T08:10:00.000Z"",""category"":""móvil""}]";' +
        '"bien";"2"' +
        "\r\n" +
        '"s2";"2024-05-01T08:00:00.000Z";"2024-05-01T08:25:00.000Z";"0,2";"shortBreak";"Sin proyecto";' +
        '"";"";"";"[]";"";"0"',
    );
    expect([...new TextEncoder().encode(text).slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  });

  it("is the mark and the header alone when no session passes", () => {
    expect(buildCsvExport([session("s1")], projects, tasks, { projectId: "none" })).toBe(
      "\uFEFF" + header,
    );
  });

  it("writes an empty task when the task is gone or no tasks are given, and an empty project name as Sin proyecto", () => {
    const unnamed = [{ ...projects[0], name: "" }];
    const line = buildCsvExport([session("s1", { taskId: "task-1" })], unnamed).split("\r\n")[1];
    expect(line.split(";").slice(5, 8)).toEqual(['"Sin proyecto"', '""', '""']);
  });

  it.each([
    [1500, "25,0"],
    [90, "1,5"],
    [9, "0,2"],
    [3, "0,1"],
    [2, "0,0"],
    [59, "1,0"],
    [86_400, "1440,0"],
  ])("writes %i seconds as %s minutes", (seconds, minutes) => {
    expect(formatMinutes(seconds)).toBe(minutes);
  });

  it.each([
    ["=SUMA(A1)", "'=SUMA(A1)"],
    ["+34 600", "'+34 600"],
    ["-x", "'-x"],
    ["@cmd", "'@cmd"],
    ["\tx", "'\tx"],
    ["\rx", "'\rx"],
    ["'ya", "''ya"],
    ["normal = bien", "normal = bien"],
    ["", ""],
  ])("guards the cell %j as %j", (cell, written) => {
    expect(guardCell(cell)).toBe(written);
  });

  it("guards formula-like notes inside their quotes", () => {
    const line = buildCsvExport([session("s1", { note: '=HYPERLINK("x")' })], projects).split(
      "\r\n",
    )[1];
    expect(line.split(";")[6]).toBe('"\'=HYPERLINK(""x"")"');
  });
});

describe("buildJsonExport", () => {
  it("writes the document with two-space indents, its order kept and only the sessions filtered", () => {
    const document = exchangeDocument({
      sessions: [session("keep", { projectId: "proj-b" }), session("drop")],
      presets: [],
    });
    const text = buildJsonExport(document, { projectId: "proj-b" });
    const parsed = JSON.parse(text);
    expect(Object.keys(parsed)).toEqual([
      "schemaVersion",
      "projects",
      "tasks",
      "sessions",
      "presets",
      "settings",
      "activeTimer",
    ]);
    expect(parsed.sessions.map((kept: { id: string }) => kept.id)).toEqual(["keep"]);
    expect(parsed.projects).toEqual(projects);
    expect(
      text.startsWith('{\n  "schemaVersion": 2,\n  "projects": [\n    {\n      "id": "proj-a",'),
    ).toBe(true);
    expect(text).toContain('"presets": [],\n');
    expect(text).toContain('"name": "Código"');
    expect(text.endsWith('  "activeTimer": null\n}')).toBe(true);
  });

  it("leaves absent values out", () => {
    const text = buildJsonExport(
      exchangeDocument({ sessions: [{ ...session("s"), note: undefined }] }),
    );
    expect(text).not.toContain("note");
  });
});
