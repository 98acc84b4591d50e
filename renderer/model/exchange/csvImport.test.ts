import { describe, expect, it } from "vitest";
import type { Session } from "../types";
import { buildCsvExport } from "./csvExport";
import { csvEmptyError, csvNoSessionError, csvOpenQuoteError, parseCsvImport } from "./csvImport";
import { readCsvRecords } from "./csvReader";
import { projects, session, tasks } from "./exchangeFixtures";

const header =
  "ID;Fecha Inicio;Fecha Fin;Duración (min);Tipo;Proyecto;Nota;Tarea;Valoración;Distracciones;Nota de concentración;Avisos de distracción";
const now = () => 1_717_000_000_000;

function read(text: string): Session[] {
  const result = parseCsvImport(text, projects, tasks, { now });
  if ("error" in result) throw new Error(result.error);
  return result.validSessions;
}

describe("parseCsvImport: the program's own export", () => {
  const written: Session[] = [
    session("s1", {
      taskId: "task-1",
      note: 'Línea uno\nlínea "dos"; con punto y coma\r\ny tres',
      focusRating: 5,
      distractions: [
        { at: "2024-05-01T08:05:00.000Z", category: "personas" },
        { at: "2024-05-01T08:15:00.000Z", category: "otra" },
      ],
      focusNote: "'=SUMA(A1:A3)",
      blockerWarnings: 3,
    }),
    session("s2", {
      projectId: "proj-b",
      startedAt: "2024-05-02T10:00:00.000Z",
      endedAt: "2024-05-02T10:01:30.000Z",
      durationSec: 90,
      type: "stopwatch",
      note: "=1+1",
      distractions: [],
      blockerWarnings: 0,
    }),
    session("s3", {
      projectId: "deleted",
      type: "longBreak",
      note: "  espacios  ",
      focusNote: "@todos -ya +más\tfin",
      distractions: [],
      blockerWarnings: 0,
    }),
  ];

  it("reads back every session with its fields, line breaks, quotes and formula-like text", () => {
    const back = read(buildCsvExport(written, projects, tasks));
    expect(back).toEqual([
      written[0],
      written[1],
      // The project shown as "Sin proyecto" goes to the first project.
      { ...written[2], projectId: "proj-a" },
    ]);
    expect(Object.keys(back[0])).toEqual([
      "id",
      "projectId",
      "startedAt",
      "endedAt",
      "durationSec",
      "type",
      "note",
      "taskId",
      "focusRating",
      "focusNote",
      "distractions",
      "blockerWarnings",
    ]);
  });

  it("keeps durations to a tenth of a minute", () => {
    const back = read(buildCsvExport([session("s", { durationSec: 1234 })], projects));
    expect(back[0].durationSec).toBe(1236);
  });
});

describe("parseCsvImport: other files", () => {
  const line = (...fields: string[]) => fields.join(";");

  it.each([
    ["an empty file", ""],
    ["a byte-order mark alone", "\uFEFF"],
    ["the header alone", "\uFEFF" + header],
    ["the header and blank lines", header + "\r\n   \r\n\n"],
  ])("refuses %s as empty", (_name, text) => {
    expect(parseCsvImport(text, projects, tasks)).toEqual({ error: csvEmptyError });
  });

  it("refuses a whole file whose quote is never closed, naming the row where it opened", () => {
    const text = [
      header,
      line("a", "2024-05-01T08:00:00Z", "", "25", "", "", '"bien"'),
      line("b", "2024-05-01T09:00:00Z", "", "25", "", "", '"se olvida cerrar'),
      line("c", "2024-05-01T10:00:00Z", "", "25"),
      line("d", "2024-05-01T11:00:00Z", "", "25"),
    ].join("\r\n");
    expect(parseCsvImport(text, projects, tasks)).toEqual({ error: csvOpenQuoteError(3) });
    expect(csvOpenQuoteError(3)).toBe(
      "El archivo CSV tiene unas comillas sin cerrar: se abren en la fila 3 y siguen hasta el final del archivo. No se ha importado nada.",
    );
  });

  it("refuses a file whose rows all fail, so a replace cannot empty the history", () => {
    const text = [
      header,
      line("x", "no es fecha", "", "25"),
      line("y", "2024-05-01T08:00:00Z", "", "0"),
    ].join("\n");
    expect(parseCsvImport(text, projects, tasks)).toEqual({ error: csvNoSessionError });
  });

  it("reads a comma-separated file, where an unquoted decimal comma shifts the later columns", () => {
    const text = [
      "ID,Fecha Inicio,Fecha Fin,Duración (min),Tipo,Proyecto",
      'a,2024-05-01T08:00:00.000Z,,"25,5",shortBreak,Código',
      "b,2024-05-01T09:00:00.000Z,,25,5,shortBreak,Código",
    ].join("\n");
    const [quotedRow, shiftedRow] = read(text);
    expect(quotedRow).toMatchObject({ durationSec: 1530, type: "shortBreak", projectId: "proj-b" });
    expect(shiftedRow).toMatchObject({ durationSec: 1500, type: "pomodoro", projectId: "proj-a" });
  });

  it.each<[string, string[], Partial<Session> | null]>([
    ["fewer than four fields", ["x", "2024-05-01T08:00:00Z", ""], null],
    ["an unreadable start", ["x", "ayer", "", "25"], null],
    ["zero minutes", ["x", "2024-05-01T08:00:00Z", "", "0"], null],
    ["minutes that round to no second", ["x", "2024-05-01T08:00:00Z", "", "0,001"], null],
    ["infinite minutes", ["x", "2024-05-01T08:00:00Z", "", "1" + "0".repeat(400)], null],
    ["minutes beyond the calendar", ["x", "2024-05-01T08:00:00Z", "", "1" + "0".repeat(300)], null],
    [
      "minutes with text after them",
      ["x", "2024-05-01T08:00:00Z", "", "12,5 min"],
      { durationSec: 750, endedAt: "2024-05-01T08:12:30.000Z" },
    ],
    [
      "an end after the start",
      ["x", "2024-05-01T08:00:00Z", "2024-05-01T09:00:00Z", "25"],
      { endedAt: "2024-05-01T09:00:00.000Z", durationSec: 1500 },
    ],
    [
      "an end before the start",
      ["x", "2024-05-01T08:00:00Z", "2024-05-01T07:00:00Z", "25"],
      { endedAt: "2024-05-01T08:25:00.000Z" },
    ],
    [
      "an end equal to the start",
      ["x", "2024-05-01T08:00:00Z", "2024-05-01T08:00:00Z", "25"],
      { endedAt: "2024-05-01T08:25:00.000Z" },
    ],
    [
      "no identifier, an unknown type and project, a task by title in other case",
      ["", "2024-05-01T08:00:00Z", "", "25", "siesta", "nadie", "", " capítulo 3 "],
      { id: "csv_1717000000000_1", type: "pomodoro", projectId: "proj-a", taskId: "task-1" },
    ],
    [
      "a project by name in other case",
      ["x", "2024-05-01T08:00:00Z", "", "25", "pomodoro", "CÓDIGO"],
      { projectId: "proj-b" },
    ],
    [
      "ratings and warnings as numbers with a fraction",
      ["x", "2024-05-01T08:00:00Z", "", "25", "", "", "", "", "4.0", "", "", "2.5"],
      { focusRating: 4, blockerWarnings: 0 },
    ],
    [
      "a rating out of range",
      ["x", "2024-05-01T08:00:00Z", "", "25", "", "", "", "", "6", "", "", "-1"],
      { focusRating: undefined, blockerWarnings: 0 },
    ],
    [
      "a count of distractions with a decimal comma",
      ["x", "2024-05-01T08:00:00Z", "", "25", "", "", "", "", "", "2,9"],
      {
        distractions: [
          { at: "2024-05-01T08:00:00.000Z", category: "otra" },
          { at: "2024-05-01T08:00:00.000Z", category: "otra" },
        ],
      },
    ],
    [
      "an identifier of quoted blanks",
      ['"   "', "2024-05-01T08:00:00Z", "", "25"],
      { id: "csv_1717000000000_1" },
    ],
    [
      "an identifier with quoted blanks around it, which are kept",
      ['" a "', "2024-05-01T08:00:00Z", "", "25"],
      { id: " a " },
    ],
    [
      "a list with broken entries",
      [
        "x",
        "2024-05-01T08:00:00Z",
        "",
        "25",
        "",
        "",
        "",
        "",
        "",
        '"[{""at"":""2024-05-01T08:01:00Z"",""category"":""ruido""},{""at"":""nunca"",""category"":""ruido""},{""at"":""2024-05-01T08:02:00Z"",""category"":""gatos""},7]"',
      ],
      { distractions: [{ at: "2024-05-01T08:01:00Z", category: "ruido" }] },
    ],
  ])("%s", (_name, fields, expected) => {
    const result = parseCsvImport(
      [header, line(...fields), line("ok", "2024-01-01T00:00:00Z", "", "1")].join("\r\n"),
      projects,
      tasks,
      { now },
    );
    if ("error" in result) throw new Error(result.error);
    const [first] = result.validSessions;
    if (expected === null) {
      expect(result.validSessions.map((kept) => kept.id)).toEqual(["ok"]);
    } else {
      for (const [key, value] of Object.entries(expected)) {
        if (value === undefined) expect(first).not.toHaveProperty(key);
        else expect(first).toHaveProperty(key, value);
      }
    }
  });

  // Each text in the minutes, rating, count of distractions and warnings
  // columns, and what it reads as there: minutes in seconds (null when the
  // row is skipped), a rating, a number of distractions and of warnings.
  it.each<[string, number | null, number | undefined, number, number]>([
    ["3", 180, 3, 3, 3],
    ["+3", 180, 3, 3, 3],
    ["3,0", 180, 3, 3, 3],
    ["3.", 180, 3, 3, 3],
    [",5", 30, undefined, 0, 0],
    ["-2", null, undefined, 0, 0],
    ["0x3", null, undefined, 0, 0],
    ["0b1", null, undefined, 0, 0],
    ["0o7", null, undefined, 0, 0],
    ["1e2", null, undefined, 0, 0],
    ["2E0", null, undefined, 0, 0],
    ["Infinity", null, undefined, 0, 0],
    ["-Infinity", null, undefined, 0, 0],
    ["NaN", null, undefined, 0, 0],
    ["3 min", 180, undefined, 0, 0],
    ["1_000", null, undefined, 0, 0],
    ["3,5,1", null, undefined, 0, 0],
  ])("reads %j as a number only in decimal notation", (text, seconds, rating, count, warnings) => {
    const numbers = line(
      "n",
      "2024-05-01T08:00:00Z",
      "",
      "1",
      "",
      "",
      "",
      "",
      text,
      text,
      "",
      text,
    );
    const minutes = line("m", "2024-05-01T08:00:00Z", "", text);
    const [first, second] = read([header, numbers, minutes].join("\n"));
    expect(first.focusRating).toBe(rating);
    expect(first.distractions).toHaveLength(count);
    expect(first.blockerWarnings).toBe(warnings);
    expect(second?.durationSec ?? null).toBe(seconds);
  });

  it("caps a count of distractions at 100", () => {
    const [read100] = read(
      [header, line("x", "2024-05-01T08:00:00Z", "", "25", "", "", "", "", "", "1000")].join("\n"),
    );
    expect(read100.distractions).toHaveLength(100);
  });

  it("counts rows among the kept lines for identifiers", () => {
    const text = [
      header,
      "",
      line("", "2024-05-01T08:00:00Z", "", "1"),
      "  ",
      line("", "2024-05-01T09:00:00Z", "", "1"),
    ].join("\n");
    expect(read(text).map((kept) => kept.id)).toEqual([
      "csv_1717000000000_1",
      "csv_1717000000000_2",
    ]);
  });

  it("uses the first current project, or the built-in one when there is none", () => {
    const text = [header, line("x", "2024-05-01T08:00:00Z", "", "25", "", "Código")].join("\n");
    const result = parseCsvImport(text, []);
    expect(result).toMatchObject({ validSessions: [{ projectId: "proj-deepwork" }] });
    expect(result).not.toHaveProperty("validSessions.0.taskId");
  });
});

describe("readCsvRecords", () => {
  it.each([
    ['a;"b;c";d', [["a", "b;c", "d"]]],
    ['"a ""quoted"" word";x', [['a "quoted" word', "x"]]],
    [
      '"two\nlines";x\r\nnext;y',
      [
        ["two\nlines", "x"],
        ["next", "y"],
      ],
    ],
    ['  spaced  ;"  kept  "  ;', [["spaced", "  kept  ", ""]]],
    ['ab"c;d"e;f', [["abc;de", "f"]]],
    ["a;b\n\n", [["a", "b"], [""]]],
  ])("reads %j", (text, expected) => {
    const reading = readCsvRecords(text, ";");
    expect(reading.records.map((record) => record.fields)).toEqual(expected);
    expect(reading.openQuoteLine).toBeNull();
  });

  it.each([
    ['"open;to the end', 1],
    ['a;b\r\nc;"d\r\ne', 2],
    ['"two\nlines";x\nnext;y\r\nlast;"open', 4],
    ['a;"b""\n', 1],
    // A lost closing quote: the later quotes pair up the wrong way round.
    ['a;"b;c\nd;"e";f\ng;"h"', 1],
    ['"x\ny";z\na;"b;c\nd;"e"', 3],
  ])("reports a quote left open in %j, opened on line %d, and no records", (text, line) => {
    expect(readCsvRecords(text, ";")).toEqual({ records: [], openQuoteLine: line });
  });
});
