// A stored document may hold records of any shape: a hand-edited file, an
// older version or an import can leave entries that are not records at all
// and fields of the wrong type. The whole page, loaded on such a document
// through its real root, must draw every tab and every dialog that lists
// records, and the odd entries must go back to the host untouched.
import { fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { defaultStorageData } from "../model/defaults";
import { giveChartsASize } from "../test/chartSize";
import { viewFailedText, dialogFailedText } from "../kit/ViewBoundary";
import {
  endPage,
  firstLoadLimitMs,
  loadPageModules,
  preparePage,
  pressKey,
  type Page,
} from "./rootTestKit";

type Doc = Record<string, unknown> & {
  projects: Record<string, unknown>[];
  tasks: Record<string, unknown>[];
  sessions: Record<string, unknown>[];
  presets: Record<string, unknown>[];
};

let page: Page | undefined;
let restoreCharts: (() => void) | undefined;
beforeAll(() => loadPageModules({ allViews: true }), firstLoadLimitMs);
afterEach(() => {
  endPage(page);
  page = undefined;
  restoreCharts?.();
  vi.restoreAllMocks();
});

/**
 * A sound document whose records refer to one another: the timer's first
 * project, a task of that project and today's session of that task, each
 * first in its list, so that a spoiled field is one that every view reads.
 */
function soundDocument(): Doc {
  const doc = defaultStorageData() as unknown as Doc;
  doc.projects.unshift({
    id: "proj-a",
    name: "Informes",
    color: "#6366F1",
    createdAt: "2026-01-01T00:00:00.000Z",
  });
  doc.tasks = [
    {
      id: "task-a",
      title: "Informe anual",
      projectId: "proj-a",
      estimatedPomodoros: 2,
      status: "pendiente",
      createdAt: "2026-12-01T08:00:00.000Z",
      completedAt: null,
      order: 0,
    },
  ];
  doc.sessions = [
    {
      id: "sess-a",
      projectId: "proj-a",
      taskId: "task-a",
      startedAt: "2026-12-15T08:00:00.000Z",
      endedAt: "2026-12-15T08:25:00.000Z",
      durationSec: 1500,
      type: "pomodoro",
      note: "Primer borrador",
      focusRating: 4,
      focusNote: "Bien",
      blockerWarnings: 1,
      distractions: [{ at: "2026-12-15T08:10:00.000Z", category: "ruido" }],
    },
  ];
  doc.presets.unshift({
    id: "preset-a",
    name: "Propio",
    workMin: 30,
    shortBreakMin: 5,
    longBreakMin: 15,
    cycles: 4,
    isCustom: true,
  });
  return doc;
}

const firsts = (doc: Doc) => ({
  project: doc.projects[0],
  task: doc.tasks[0],
  session: doc.sessions[0],
  preset: doc.presets[0],
});

const hostileDocuments: [string, (doc: Doc) => void][] = [
  ["a sound document", () => undefined],
  [
    "entries that are not objects",
    (doc) => {
      for (const list of [doc.projects, doc.tasks, doc.sessions, doc.presets]) {
        (list as unknown[]).unshift(null, 7, "texto", [1, 2]);
      }
    },
  ],
  [
    "objects where texts belong",
    (doc) => {
      const { project, task, session, preset } = firsts(doc);
      Object.assign(project, { name: { es: "Informes" }, color: { r: 1 } });
      Object.assign(task, { title: { t: 1 }, projectId: { id: "proj-a" } });
      Object.assign(session, { note: { n: 1 }, focusNote: { f: 1 }, type: { t: "pomodoro" } });
      Object.assign(preset, { name: { n: "Propio" } });
      doc.tasks.push({ ...task, id: { id: "task-b" }, status: "pendiente", order: 1 });
    },
  ],
  [
    "numbers where texts belong",
    (doc) => {
      const { project, task, session, preset } = firsts(doc);
      Object.assign(project, { name: 34, color: 56 });
      Object.assign(task, { title: 10, status: 12 });
      Object.assign(session, { note: 4, projectId: 6, taskId: 7, focusNote: 8 });
      Object.assign(preset, { name: 2 });
      doc.projects.push({ ...project, id: 12 });
    },
  ],
  [
    "texts where numbers belong",
    (doc) => {
      const { task, session, preset } = firsts(doc);
      Object.assign(task, { order: "uno", estimatedPomodoros: "tres" });
      Object.assign(session, { durationSec: "1500", focusRating: "4", blockerWarnings: "2" });
      Object.assign(preset, { workMin: "30", shortBreakMin: "5", longBreakMin: "x", cycles: "4" });
    },
  ],
  [
    "dates that do not parse",
    (doc) => {
      const { project, task, session } = firsts(doc);
      Object.assign(project, { createdAt: "nunca" });
      Object.assign(task, { createdAt: {}, completedAt: "mañana", status: "completada" });
      Object.assign(session, { distractions: [{ at: "luego", category: "ruido" }] });
      doc.sessions.push({ ...session, id: "sess-b", startedAt: "ayer", endedAt: 5 });
    },
  ],
  [
    "lists that are not lists",
    (doc) => {
      const { session } = firsts(doc);
      Object.assign(session, { distractions: "muchas" });
      doc.sessions.push(
        { ...session, id: "sess-b", distractions: { at: 1 } },
        { ...session, id: "sess-c", distractions: [null, 3, { at: {}, category: {} }] },
      );
    },
  ],
];

/** Each tab, with what shows that its view is drawn. */
const tabs: [string, () => HTMLElement][] = [
  ["Temporizador", () => screen.getByRole("button", { name: "Modo foco" })],
  ["Tareas", () => screen.getByRole("heading", { name: "Tareas" })],
  ["Calendario", () => screen.getByRole("heading", { name: "Diciembre 2026" })],
  ["Estadísticas", () => screen.getByRole("heading", { name: "Estadísticas & Analítica" })],
  ["Ajustes", () => screen.getByRole("heading", { name: "Ajustes & Preferencias" })],
];

interface Faults {
  console: unknown[][];
  window: unknown[];
}

/** Everything that reaches the console's errors or the window's error event while the page runs. */
function watchFaults(): Faults {
  const faults: Faults = { console: [], window: [] };
  vi.spyOn(console, "error").mockImplementation((...args: unknown[]) => {
    faults.console.push(args);
  });
  const onError = (event: ErrorEvent) => faults.window.push(event.error ?? event.message);
  window.addEventListener("error", onError);
  return faults;
}

async function openPage(doc: Doc): Promise<Page> {
  page = await preparePage({ loadAllViews: true });
  restoreCharts = giveChartsASize();
  page.storage.setDocument(doc);
  render(<page.App />);
  await page.flush();
  return page;
}

async function openTab(label: string): Promise<void> {
  const nav = screen.getByRole("navigation");
  fireEvent.click(within(nav).getByRole("button", { name: new RegExp(label) }));
  await page!.flush(100);
}

/** Opens a dialog with a button, checks that it is drawn, and closes it with Escape. */
async function openAndClose(button: HTMLElement, dialogName: string | RegExp): Promise<void> {
  fireEvent.click(button);
  await page!.flush(100);
  const dialog = screen.getByRole("dialog", { name: dialogName });
  expect(dialog).toBeInTheDocument();
  pressKey("Escape", {}, dialog);
  await page!.flush(100);
}

/** The dialogs of each tab that list records, opened in turn. */
const dialogsOf: Record<string, () => Promise<void>> = {
  Temporizador: async () => {
    for (const name of ["Proyecto:", "Preset:", "Tarea:"]) {
      expect(screen.getByRole("combobox", { name })).toBeInTheDocument();
    }
    const projects = screen.getByRole("button", { name: "Gestionar proyectos" });
    await openAndClose(projects, "Gestión de Proyectos");
    const presets = screen.getByRole("button", { name: "Gestionar presets" });
    await openAndClose(presets, "Gestión de Presets");
  },
  Tareas: async () => {
    for (const filter of ["Activas", "Completadas", "Archivadas"]) {
      fireEvent.click(screen.getByRole("button", { name: filter }));
      await page!.flush();
      const edit = screen.queryAllByRole("button", { name: "Editar tarea" })[0];
      if (edit) {
        fireEvent.click(edit);
        await page!.flush();
        expect(screen.getByRole("button", { name: "Cancelar edición" })).toBeInTheDocument();
        fireEvent.click(screen.getByRole("button", { name: "Cancelar edición" }));
        await page!.flush();
      }
    }
  },
  Calendario: async () => {
    await openAndClose(
      screen.getByRole("button", { name: "Añadir sesión" }),
      "Añadir Sesión Manual",
    );
    fireEvent.click(screen.getByTitle(/^15 Diciembre: /));
    await page!.flush(100);
    const day = screen.getByRole("dialog", { name: /15 De Diciembre De 2026/ });
    const edits = within(day).queryAllByRole("button", { name: /^Editar sesión / });
    if (edits[0]) {
      await openAndClose(edits[0], "Editar Sesión");
    } else {
      pressKey("Escape", {}, day);
      await page!.flush(100);
    }
    fireEvent.click(screen.getByRole("button", { name: "Semana" }));
    await page!.flush();
    expect(screen.getByRole("region", { name: /^Mar 15/ })).toBeInTheDocument();
  },
  Estadísticas: async () => undefined,
  Ajustes: async () => undefined,
};

describe("a stored document with records of any shape", () => {
  it.each(hostileDocuments)(
    "draws every tab and its dialogs on %s and sends the records back as they were",
    async (_kind, spoil) => {
      const doc = soundDocument();
      spoil(doc);
      const stored = structuredClone(doc);
      const faults = watchFaults();
      await openPage(doc);

      for (const [label, shown] of tabs) {
        await openTab(label);
        expect(shown()).toBeInTheDocument();
        await dialogsOf[label]();
        expect(screen.getByRole("navigation")).toBeInTheDocument();
      }
      expect(screen.queryByText(viewFailedText)).toBeNull();
      expect(screen.queryByText(dialogFailedText)).toBeNull();
      expect(faults.window).toEqual([]);
      expect(faults.console).toEqual([]);

      // After a change of one record list, every other entry is stored
      // exactly as it was loaded.
      await openTab("Tareas");
      fireEvent.change(screen.getByPlaceholderText("Ej. Preparar propuesta"), {
        target: { value: "Nueva tarea" },
      });
      fireEvent.submit(screen.getByPlaceholderText("Ej. Preparar propuesta").closest("form")!);
      await page!.flush();
      const saved = page!.storage.document();
      expect(saved.projects).toEqual(stored.projects);
      expect(saved.sessions).toEqual(stored.sessions);
      expect(saved.presets).toEqual(stored.presets);
      const tasks = saved.tasks as unknown[];
      expect(tasks.slice(0, -1)).toEqual(stored.tasks);
      expect(tasks.at(-1)).toMatchObject({ title: "Nueva tarea", status: "pendiente" });
      expect(faults.console).toEqual([]);
    },
  );
});
