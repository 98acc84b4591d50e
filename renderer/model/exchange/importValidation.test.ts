import { describe, expect, it } from "vitest";
import { defaultSettings } from "../defaults";
import { exchangeDocument, session } from "./exchangeFixtures";
import { loneSurrogateError, tooDeepError } from "./hostReadable";
import { validateImportJson } from "./importValidation";

const good = exchangeDocument({ sessions: [session("s1"), session("s2")] });

function withChanges(changes: Record<string, unknown>): string {
  return JSON.stringify({ ...good, ...changes });
}

function errorOf(text: string): string | null {
  const result = validateImportJson(text);
  return result.valid ? null : result.error;
}

describe("validateImportJson", () => {
  it.each([
    ["broken syntax", "{", "El archivo no contiene un JSON válido (sintaxis corrupta)."],
    [
      "a byte-order mark",
      "\uFEFF" + JSON.stringify(good),
      "El archivo no contiene un JSON válido (sintaxis corrupta).",
    ],
    ["null", "null", "El archivo importado no contiene un objeto de datos válido."],
    ["a number", "7", "El archivo importado no contiene un objeto de datos válido."],
    ["a list", "[]", 'Falta el campo requerido "schemaVersion" en el archivo importado.'],
    [
      "a textual schema",
      withChanges({ schemaVersion: "2" }),
      'Falta el campo requerido "schemaVersion" en el archivo importado.',
    ],
    ["schema 3", withChanges({ schemaVersion: 3 }), "Versión de esquema no compatible: 3."],
    ["schema 1.5", withChanges({ schemaVersion: 1.5 }), "Versión de esquema no compatible: 1.5."],
    ["schema 0", withChanges({ schemaVersion: 0 }), "Versión de esquema no compatible: 0."],
    [
      "projects not a list",
      withChanges({ projects: {} }),
      'Estructura inválida: la propiedad "projects" debe ser una lista.',
    ],
    [
      "no sessions",
      withChanges({ sessions: undefined }),
      'Estructura inválida: la propiedad "sessions" debe ser una lista.',
    ],
    [
      "tasks null",
      withChanges({ tasks: null }),
      'Estructura inválida: la propiedad "tasks" debe ser una lista.',
    ],
    [
      "null as the third session",
      withChanges({ sessions: [session("a"), session("b"), null] }),
      'Sesión inválida en posición 2: falta el identificador "id".',
    ],
    [
      "a session with an empty id",
      withChanges({ sessions: [session("")] }),
      'Sesión inválida en posición 0: falta el identificador "id".',
    ],
    [
      "a session with a numeric id",
      withChanges({ sessions: [{ ...session("a"), id: 4 }] }),
      'Sesión inválida en posición 0: falta el identificador "id".',
    ],
    [
      "an unreadable start",
      withChanges({ sessions: [session("a", { startedAt: "ayer" })] }),
      'Sesión "a": fecha de inicio inválida.',
    ],
    [
      "a zero duration",
      withChanges({ sessions: [session("a", { durationSec: 0 })] }),
      'Sesión "a": duración en segundos inválida.',
    ],
    [
      "an infinite duration",
      JSON.stringify({ ...good, sessions: [session("a")] }).replace(
        '"durationSec":1500',
        '"durationSec":1e999',
      ),
      'Sesión "a": duración en segundos inválida.',
    ],
    [
      "a null task",
      withChanges({ sessions: [{ ...session("a"), taskId: null }] }),
      'Sesión "a": la tarea asociada no es válida.',
    ],
    [
      "a rating of 6",
      withChanges({ sessions: [session("a", { focusRating: 6 })] }),
      'Sesión "a": la valoración debe estar entre 1 y 5.',
    ],
    [
      "a rating of 2.5",
      withChanges({ sessions: [session("a", { focusRating: 2.5 })] }),
      'Sesión "a": la valoración debe estar entre 1 y 5.',
    ],
    [
      "negative warnings",
      withChanges({ sessions: [session("a", { blockerWarnings: -1 })] }),
      'Sesión "a": el número de avisos debe ser un entero no negativo.',
    ],
    [
      "a distraction of an unknown category",
      withChanges({
        sessions: [
          { ...session("a"), distractions: [{ at: "2024-05-01T08:00:00Z", category: "x" }] },
        ],
      }),
      'Sesión "a": la lista de distracciones no es válida.',
    ],
    [
      "distractions as an object",
      withChanges({ sessions: [{ ...session("a"), distractions: {} }] }),
      'Sesión "a": la lista de distracciones no es válida.',
    ],
    [
      "a session type that is a number",
      withChanges({ sessions: [{ ...session("a"), type: 3 }] }),
      'Sesión "a": el campo "type" debe ser un texto.',
    ],
    [
      "a session without a type",
      withChanges({ sessions: [{ ...session("a"), type: undefined }] }),
      'Sesión "a": el campo "type" debe ser un texto.',
    ],
    [
      "a note that is a list",
      withChanges({ sessions: [{ ...session("a"), note: ["x"] }] }),
      'Sesión "a": el campo "note" debe ser un texto.',
    ],
    [
      "a project that is a text",
      withChanges({ projects: ["Escritura"] }),
      'Proyecto inválido en posición 0: falta el identificador "id".',
    ],
    [
      "a project without a name",
      withChanges({ projects: [{ id: "p", color: "#8B5CF6" }] }),
      'Proyecto "p": el campo "name" debe ser un texto.',
    ],
    [
      "a project whose colour is a number",
      withChanges({ projects: [{ id: "p", name: "P", color: 5 }] }),
      'Proyecto "p": el campo "color" debe ser un texto.',
    ],
    [
      "a task with a numeric id",
      withChanges({ tasks: [{ id: 1, title: "T", status: "pendiente" }] }),
      'Tarea inválida en posición 0: falta el identificador "id".',
    ],
    [
      "a task whose title is null",
      withChanges({ tasks: [{ id: "t", title: null, status: "pendiente" }] }),
      'Tarea "t": el campo "title" debe ser un texto.',
    ],
    [
      "a task whose order is a text",
      withChanges({ tasks: [{ id: "t", title: "T", status: "pendiente", order: "1" }] }),
      'Tarea "t": el campo "order" debe ser un número finito.',
    ],
    [
      "a preset without a work length",
      withChanges({
        presets: [{ id: "x", name: "X", shortBreakMin: 5, longBreakMin: 15, cycles: 4 }],
      }),
      'Preset "x": el campo "workMin" debe ser un número finito.',
    ],
    [
      "a preset that is null",
      withChanges({ presets: [null] }),
      'Preset inválido en posición 0: falta el identificador "id".',
    ],
    [
      "settings as a list",
      withChanges({ settings: [] }),
      'Estructura inválida: la propiedad "settings" debe ser un objeto.',
    ],
    [
      "settings as a text",
      withChanges({ settings: "dark" }),
      'Estructura inválida: la propiedad "settings" debe ser un objeto.',
    ],
    [
      "a flag that is a text",
      withChanges({ settings: { closeToTray: "false" } }),
      'Ajuste "closeToTray" inválido: debe ser un valor verdadero o falso.',
    ],
    [
      "a goal that is a text",
      withChanges({ settings: { dailyGoalMin: "240" } }),
      'Ajuste "dailyGoalMin" inválido: debe ser un número finito.',
    ],
    [
      "a list that is a text",
      withChanges({ settings: { avoidedApps: "discord.exe" } }),
      'Ajuste "avoidedApps" inválido: debe ser una lista de textos.',
    ],
    [
      "a list that holds a number",
      withChanges({ settings: { avoidedWebsites: ["x", 3] } }),
      'Ajuste "avoidedWebsites" inválido: debe ser una lista de textos.',
    ],
    [
      "a shortcut that is a number",
      withChanges({ settings: { globalPlayPauseShortcut: 5 } }),
      'Ajuste "globalPlayPauseShortcut" inválido: debe ser un texto.',
    ],
    [
      "an active timer that is a list",
      withChanges({ activeTimer: [] }),
      'Estructura inválida: la propiedad "activeTimer" debe ser un objeto o null.',
    ],
    [
      "an active timer that is a number",
      withChanges({ activeTimer: 5 }),
      'Estructura inválida: la propiedad "activeTimer" debe ser un objeto o null.',
    ],
    [
      "an active timer whose status is a number",
      withChanges({ activeTimer: { type: "pomodoro", status: 1 } }),
      'Temporizador activo inválido: el campo "status" debe ser un texto.',
    ],
    // What the host's reader refuses is refused here, before anything is sent.
    [
      "half of a UTF-16 pair in a session's note",
      withChanges({ sessions: [{ ...session("s1"), note: "Hola \ud83d" }] }),
      loneSurrogateError,
    ],
    [
      "the second half alone, escaped in the file's text",
      JSON.stringify(good).replace('"s1"', '"s1\\udc00"'),
      loneSurrogateError,
    ],
    ["half a pair in a member's name", withChanges({ "\udfff": 1 }), loneSurrogateError],
    [
      "a nesting deeper than the storage keeps",
      withChanges({ extra: JSON.parse("[".repeat(128) + "]".repeat(128)) }),
      tooDeepError,
    ],
  ])("refuses %s", (_name, text, message) => {
    expect(errorOf(text)).toBe(message);
  });

  it("takes whole UTF-16 pairs and a nesting as deep as the storage keeps", () => {
    const deepest = JSON.parse("[".repeat(127) + "]".repeat(127));
    const text = withChanges({
      sessions: [{ ...session("s1"), note: "Concentración 🎯 \ud83c\udfaf" }],
      extra: deepest,
    });
    expect(errorOf(text)).toBeNull();
  });

  it("upgrades schema 1 to 2 and fills the lists and members that may be missing", () => {
    const result = validateImportJson(
      JSON.stringify({
        schemaVersion: 1,
        projects: [],
        sessions: [],
        presets: "x",
        extra: { a: 1 },
      }),
    );
    expect(result).toEqual({
      valid: true,
      data: {
        schemaVersion: 2,
        projects: [],
        sessions: [],
        tasks: [],
        presets: [],
        settings: {},
        activeTimer: null,
        extra: { a: 1 },
      },
    });
  });

  it("accepts the program's own export and keeps its records and unknown fields", () => {
    const document = {
      ...good,
      sessions: [{ ...session("a"), endedAt: 5, projectId: null, custom: true }],
      settings: { ...defaultSettings(), streakMinMinutes: 30, unknownKey: [1] },
      activeTimer: {
        type: "pomodoro",
        status: "paused",
        startedTimestamp: null,
        accumulatedElapsedSec: 60,
        targetDurationSec: 1500,
        projectId: "proj-a",
        distractions: [],
        blockerWarnings: 0,
        presetId: "preset-classic",
        currentCycle: 1,
        note: "",
        lastHeartbeat: 1_700_000_000_000,
      },
    };
    const result = validateImportJson(JSON.stringify(document, null, 2));
    expect(result).toEqual({ valid: true, data: document });
  });

  it("takes null settings as none", () => {
    expect(validateImportJson(withChanges({ settings: null }))).toMatchObject({
      valid: true,
      data: { settings: {} },
    });
  });
});
