import { act, cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { localIso } from "../../model/calendar/calendarFixtures";
import { useDataStore } from "../../state/dataStore";
import type { Project, Session, Task } from "../../model/types";
import { SessionForm } from "./SessionForm";
import {
  calendarKit,
  project,
  projectA,
  projectB,
  sessionAt,
  sessionFor,
  setUpCalendar,
  task,
  tearDownCalendar,
} from "./calendarTestKit";
import { deleteQuestion, overlapText } from "./sessionFormModel";
import { inZone } from "../../test/zone";

interface FormSetUp {
  now?: string;
  projects?: Project[];
  tasks?: Task[];
  sessions?: Session[];
  editing?: Session | null;
  initialDate?: Date;
}

async function openForm(setUp: FormSetUp = {}) {
  await setUpCalendar({
    now: setUp.now ?? "2025-03-07T14:37:25",
    projects: setUp.projects ?? [projectA, projectB],
    tasks: setUp.tasks ?? [],
    sessions: setUp.sessions ?? [],
  });
  const onClose = vi.fn();
  const user = userEvent.setup();
  render(
    <SessionForm
      isOpen
      onClose={onClose}
      initialDate={setUp.initialDate}
      editingSession={setUp.editing ?? null}
    />,
  );
  return { user, onClose };
}

const field = (label: string) => screen.getByLabelText(label);
const submitNew = () => screen.getByRole("button", { name: "Crear sesión" });
const submitEdit = () => screen.getByRole("button", { name: "Actualizar sesión" });
const errorBox = () => screen.queryByRole("alert");
const overlapWarning = () => screen.queryByText(overlapText);

async function retype(user: ReturnType<typeof userEvent.setup>, label: string, text: string) {
  await user.clear(field(label));
  if (text !== "") await user.type(field(label), text);
}

describe("a new session", () => {
  it("proposes now and 25 minutes, and saves a session that ends in the future", async () => {
    const { user, onClose } = await openForm();
    expect(screen.getByRole("dialog", { name: "Añadir Sesión Manual" })).toBeInTheDocument();
    expect(field("Proyecto:")).toHaveValue(projectA.id);
    expect(field("Tarea:")).toHaveValue("");
    expect(field("Fecha:")).toHaveValue("07/03/2025");
    expect(field("Hora de inicio:")).toHaveValue("14:37");
    expect(field("Duración (minutos):")).toHaveValue(25);
    expect(screen.getByRole("button", { name: "25m" })).toHaveAttribute("aria-pressed", "true");
    expect(field("Tipo de sesión:")).toHaveValue("pomodoro");
    expect(
      within(field("Valoración de concentración:")).getAllByRole("option")[0],
    ).toHaveTextContent("Sin valorar");
    await user.click(submitNew());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const [stored] = calendarKit().storedSessions();
    expect(stored).toEqual({
      id: expect.stringMatching(/^sess_/),
      projectId: projectA.id,
      startedAt: localIso("2025-03-07T14:37"),
      endedAt: localIso("2025-03-07T15:02"),
      durationSec: 1500,
      type: "pomodoro",
      distractions: [],
      blockerWarnings: 0,
    });
  });

  it("saves every field it was given, with the distractions spread over the session", async () => {
    const { user, onClose } = await openForm({
      tasks: [task("task-b", "Maqueta", { projectId: projectB.id })],
    });
    await user.selectOptions(field("Tarea:"), "task-b");
    expect(field("Proyecto:")).toHaveValue(projectB.id);
    await retype(user, "Hora de inicio:", "09:00");
    await user.click(screen.getByRole("button", { name: "60m" }));
    await user.selectOptions(field("Tipo de sesión:"), "stopwatch");
    await user.type(field("Nota o resumen:"), "  Portada  ");
    await user.selectOptions(field("Valoración de concentración:"), "4");
    await user.type(screen.getByPlaceholderText("Nota opcional de concentración"), "Bien");
    await retype(user, "Distracciones registradas:", "4");
    await user.selectOptions(screen.getByLabelText("Categoría de las distracciones"), "móvil");
    await retype(user, "Avisos de aplicaciones a evitar:", "2");
    await user.click(submitNew());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(calendarKit().storedSessions()[0]).toMatchObject({
      projectId: projectB.id,
      taskId: "task-b",
      startedAt: localIso("2025-03-07T09:00"),
      endedAt: localIso("2025-03-07T10:00"),
      durationSec: 3600,
      type: "stopwatch",
      note: "Portada",
      focusRating: 4,
      focusNote: "Bien",
      blockerWarnings: 2,
      distractions: ["09:00", "09:15", "09:30", "09:45"].map((time) => ({
        at: localIso(`2025-03-07T${time}`),
        category: "móvil",
      })),
    });
  });

  it("keeps the distraction count within 0 and 100 while it is typed", async () => {
    const { user } = await openForm();
    await retype(user, "Distracciones registradas:", "150");
    expect(field("Distracciones registradas:")).toHaveValue(100);
    await retype(user, "Avisos de aplicaciones a evitar:", "123456");
    expect(field("Avisos de aplicaciones a evitar:")).toHaveValue(9999);
  });

  it("proposes the given day", async () => {
    await openForm({ initialDate: new Date("2025-03-02T00:00") });
    expect(field("Fecha:")).toHaveValue("02/03/2025");
    expect(field("Hora de inicio:")).toHaveValue("14:37");
  });
});

describe("checks", () => {
  it.each<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>, string]>([
    [
      "a start later than now",
      (user) => retype(user, "Hora de inicio:", "15:00"),
      "No se pueden registrar sesiones con fecha u hora futura.",
    ],
    [
      "an emptied duration",
      (user) => retype(user, "Duración (minutos):", ""),
      "La duración debe ser mayor a 0 minutos.",
    ],
    [
      "an emptied time",
      (user) => retype(user, "Hora de inicio:", ""),
      "Fecha u hora de inicio inválida.",
    ],
    ["an emptied date", (user) => retype(user, "Fecha:", ""), "Fecha u hora de inicio inválida."],
  ])("refuses %s with its text and stays open", async (_, change, text) => {
    const { user, onClose } = await openForm();
    await change(user);
    expect(errorBox()).toBeNull();
    await user.click(submitNew());
    expect(errorBox()).toHaveTextContent(text);
    expect(onClose).not.toHaveBeenCalled();
    expect(calendarKit().storedSessions()).toEqual([]);
  });

  it("asks for a project first when there is none", async () => {
    const { user } = await openForm({ projects: [] });
    await retype(user, "Duración (minutos):", "");
    await user.click(submitNew());
    expect(errorBox()).toHaveTextContent("Selecciona un proyecto.");
  });

  it.each([
    ["Duración (minutos):", "721"],
    ["Duración (minutos):", "12.5"],
    ["Fecha:", "08/03/2025"],
    ["Distracciones registradas:", "2.5"],
  ])("does not submit %s %s at all", async (label, text) => {
    const { user, onClose } = await openForm();
    await retype(user, label, text);
    await user.click(submitNew());
    expect(errorBox()).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    expect(calendarKit().storage.saves()).toEqual([]);
  });

  it("clears the error when a field that moves the session changes", async () => {
    const { user } = await openForm();
    await retype(user, "Hora de inicio:", "15:00");
    await user.click(submitNew());
    expect(errorBox()).not.toBeNull();
    await user.click(screen.getByRole("button", { name: "50m" }));
    expect(errorBox()).toBeNull();
  });
});

describe("overlap warning", () => {
  const recorded = sessionAt("2025-03-07T10:00", "2025-03-07T10:25", { type: "shortBreak" });

  it("warns at 10:20 but not at 10:25, and saves both", async () => {
    const { user, onClose } = await openForm({ sessions: [recorded] });
    await retype(user, "Hora de inicio:", "10:25");
    expect(overlapWarning()).toBeNull();
    await retype(user, "Hora de inicio:", "10:20");
    expect(overlapWarning()).toBeInTheDocument();
    // A failing check leaves the warning as it was.
    await retype(user, "Duración (minutos):", "");
    expect(overlapWarning()).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "25m" }));
    await user.click(submitNew());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(calendarKit().storedSessions()).toHaveLength(2);
  });

  it("never warns an edited session about itself", async () => {
    const { user, onClose } = await openForm({ sessions: [recorded], editing: recorded });
    await user.click(screen.getByRole("button", { name: "50m" }));
    expect(overlapWarning()).toBeNull();
    await user.click(submitEdit());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(overlapWarning()).toBeNull();
  });
});

describe("an edited session", () => {
  it("loads the session in whole minutes and, saved unchanged, keeps its times and distractions", async () => {
    const distractions = [
      { at: localIso("2025-03-05T09:16:05"), category: "ruido" as const },
      { at: localIso("2025-03-05T09:20:41"), category: "personas" as const },
    ];
    // As the timer records: whole seconds, ending at any millisecond.
    const recorded = sessionFor("2025-03-05T09:14:37.512", 25 * 60 + 40, {
      note: "Borrador",
      focusRating: 3,
      distractions,
      custom: "se conserva",
    } as Partial<Session>);
    const { user, onClose } = await openForm({ sessions: [recorded], editing: recorded });
    expect(screen.getByRole("dialog", { name: "Editar Sesión" })).toBeInTheDocument();
    expect(field("Hora de inicio:")).toHaveValue("09:14");
    expect(field("Duración (minutos):")).toHaveValue(26);
    expect(field("Distracciones registradas:")).toHaveValue(2);
    expect(screen.getByLabelText("Categoría de las distracciones")).toHaveValue("ruido");
    await user.clear(field("Nota o resumen:"));
    await user.type(field("Nota o resumen:"), "Informe");
    await user.click(submitEdit());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(calendarKit().storedSessions()[0]).toEqual({
      ...recorded,
      note: "Informe",
      blockerWarnings: 0,
    });
  });

  it.each([
    ["length", "Duración (minutos):", "30", localIso("2025-03-05T09:14:37.512"), 1800],
    ["start", "Hora de inicio:", "09:20", localIso("2025-03-05T09:20"), 1540],
  ])(
    "takes a new %s as typed and keeps the other as recorded",
    async (_, label, text, startedAt, durationSec) => {
      const recorded = sessionFor("2025-03-05T09:14:37.512", 1540);
      const { user, onClose } = await openForm({ sessions: [recorded], editing: recorded });
      await retype(user, label, text);
      await user.click(submitEdit());
      await waitFor(() => expect(onClose).toHaveBeenCalled());
      expect(calendarKit().storedSessions()[0]).toMatchObject({
        startedAt,
        durationSec,
        endedAt: new Date(new Date(startedAt).getTime() + durationSec * 1000).toISOString(),
      });
    },
  );

  it("removes an emptied note and an unrated focus, and keeps the id", async () => {
    const recorded = sessionFor("2025-03-05T09:00", 1500, { note: "Borrador", focusRating: 3 });
    const { user, onClose } = await openForm({ sessions: [recorded], editing: recorded });
    await user.clear(field("Nota o resumen:"));
    await user.selectOptions(field("Valoración de concentración:"), "");
    await user.click(submitEdit());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const [stored] = calendarKit().storedSessions();
    expect(stored.id).toBe(recorded.id);
    expect("note" in stored).toBe(false);
    expect("focusRating" in stored).toBe(false);
  });

  it("rebuilds the distractions once their category changes", async () => {
    const recorded = sessionFor("2025-03-05T09:00", 1500, {
      distractions: [1, 2, 3].map((minute) => ({
        at: localIso(`2025-03-05T09:0${minute}`),
        category: "ruido" as const,
      })),
    });
    const { user, onClose } = await openForm({ sessions: [recorded], editing: recorded });
    await user.selectOptions(screen.getByLabelText("Categoría de las distracciones"), "otra");
    await user.click(submitEdit());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(calendarKit().storedSessions()[0].distractions).toEqual(
      ["09:00:00", "09:08:20", "09:16:40"].map((time) => ({
        at: localIso(`2025-03-05T${time}`),
        category: "otra",
      })),
    );
  });

  it("shows and keeps a deleted project, an archived task and an unknown type", async () => {
    const archived = { ...project("proj-old", "Antiguo"), isArchived: true };
    const recorded = sessionFor("2025-03-05T09:00", 1500, {
      projectId: "proj-gone",
      taskId: "task-old",
      type: "meditacion" as Session["type"],
    });
    const { user, onClose } = await openForm({
      projects: [projectA, archived],
      tasks: [task("task-old", "Viejo", { status: "archivada" }), task("task-new", "Nuevo")],
      sessions: [recorded],
      editing: recorded,
    });
    const projectList = field("Proyecto:") as HTMLSelectElement;
    expect(projectList.selectedOptions[0]).toHaveTextContent("—");
    expect([...projectList.options].map((option) => option.textContent)).toEqual([
      "Alfa",
      "Antiguo (Archivado)",
      "—",
    ]);
    expect((field("Tarea:") as HTMLSelectElement).selectedOptions[0]).toHaveTextContent(
      "Viejo (Archivada)",
    );
    expect((field("Tipo de sesión:") as HTMLSelectElement).selectedOptions[0]).toHaveTextContent(
      "meditacion",
    );
    await user.type(field("Nota o resumen:"), "Nota nueva");
    await user.click(submitEdit());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(calendarKit().storedSessions()[0]).toMatchObject({
      projectId: "proj-gone",
      taskId: "task-old",
      type: "meditacion",
      note: "Nota nueva",
    });
  });

  it("saves a 13-hour stopwatch session with a new note without cutting it", async () => {
    const recorded = sessionFor("2025-03-05T08:00", 13 * 3600, { type: "stopwatch" });
    const { user, onClose } = await openForm({ sessions: [recorded], editing: recorded });
    expect(field("Duración (minutos):")).toHaveValue(780);
    await user.type(field("Nota o resumen:"), "Jornada larga");
    await user.click(submitEdit());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(calendarKit().storedSessions()[0]).toMatchObject({
      durationSec: 13 * 3600,
      endedAt: localIso("2025-03-05T21:00"),
      note: "Jornada larga",
    });
  });

  it("deletes only after yes", async () => {
    const recorded = sessionFor("2025-03-05T09:00", 1500);
    const { user, onClose } = await openForm({ sessions: [recorded], editing: recorded });
    await user.click(screen.getByRole("button", { name: "Eliminar sesión" }));
    await waitFor(() => expect(calendarKit().questions).toEqual([deleteQuestion]));
    expect(onClose).not.toHaveBeenCalled();
    expect(calendarKit().storedSessions()).toEqual([recorded]);

    calendarKit().answerQuestions(true);
    await user.click(screen.getByRole("button", { name: "Eliminar sesión" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(calendarKit().storedSessions()).toEqual([]);
  });
});

describe("a day when Madrid's clock changes", () => {
  inZone("Europe/Madrid");

  it("keeps a session of the repeated hour where it was when only its note changes", async () => {
    // 02:30 the second time on 26 October 2025, after the clock went back from 03:00.
    const recorded = sessionFor("2025-01-01T00:00", 1500, {
      startedAt: "2025-10-26T01:30:00.000Z",
      endedAt: "2025-10-26T01:55:00.000Z",
    });
    const { user, onClose } = await openForm({
      now: "2025-10-26T12:00",
      sessions: [recorded],
      editing: recorded,
    });
    expect(field("Hora de inicio:")).toHaveValue("02:30");
    await user.type(field("Nota o resumen:"), "Guardia");
    await user.click(submitEdit());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(calendarKit().storedSessions()[0]).toEqual({
      ...recorded,
      note: "Guardia",
      blockerWarnings: 0,
    });
  });

  it("refuses a start in the hour that the clock skips, and saves nothing", async () => {
    const { user, onClose } = await openForm({ now: "2025-03-30T12:00" });
    await retype(user, "Hora de inicio:", "02:30");
    await user.click(submitNew());
    expect(errorBox()).toHaveTextContent(
      "La hora de inicio no existe ese día por el cambio de hora.",
    );
    expect(onClose).not.toHaveBeenCalled();
    expect(calendarKit().storage.saves()).toEqual([]);
  });
});

describe("a save that fails", () => {
  it("keeps the form open with the store's error, and a retry saves no copy", async () => {
    const { user, onClose } = await openForm();
    calendarKit().storage.answerFailure("No queda espacio en el disco");
    await user.click(submitNew());
    await waitFor(() => expect(errorBox()).toHaveTextContent("No queda espacio en el disco"));
    expect(onClose).not.toHaveBeenCalled();

    calendarKit().storage.answerFailure(null);
    await user.type(field("Nota o resumen:"), "Segundo intento");
    await user.click(submitNew());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const stored = calendarKit().storedSessions();
    expect(stored).toHaveLength(1);
    expect(stored[0].note).toBe("Segundo intento");
  });

  it("saves nothing when the form is closed after a failed save, neither later", async () => {
    const recorded = sessionFor("2025-03-05T09:00", 1500, { note: "Original" });
    const cases = [
      { editing: null, close: "Cancelar", expected: [recorded] },
      { editing: recorded, close: "Cerrar", expected: [recorded] },
    ];
    for (const { editing, close, expected } of cases) {
      const { user, onClose } = await openForm({ sessions: [recorded], editing });
      calendarKit().storage.answerFailure("No queda espacio en el disco");
      await retype(user, "Nota o resumen:", "Cambio que no se guardó");
      await user.click(editing ? submitEdit() : submitNew());
      await waitFor(() => expect(errorBox()).toHaveTextContent("No queda espacio en el disco"));

      await user.click(screen.getByRole("button", { name: close }));
      await waitFor(() => expect(onClose).toHaveBeenCalled());
      expect(useDataStore.getState().sessions).toEqual(expected);
      // The next save that succeeds writes what the page holds: the abandoned change is not in it.
      calendarKit().storage.answerFailure(null);
      await act(() => useDataStore.getState().saveData());
      expect(calendarKit().storedSessions()).toEqual(expected);
      cleanup();
      tearDownCalendar();
    }
  });

  it("shows the shell's refusal the same way", async () => {
    const recorded = sessionFor("2025-03-05T09:00", 1500);
    const { user, onClose } = await openForm({ sessions: [recorded], editing: recorded });
    calendarKit().storage.refuseCalls("El anfitrión no responde");
    await user.click(submitEdit());
    await waitFor(() => expect(errorBox()).toHaveTextContent("El anfitrión no responde"));
    expect(onClose).not.toHaveBeenCalled();
  });
});

it("closes without saving on Cancelar and on the close button", async () => {
  const { user, onClose } = await openForm();
  await user.click(screen.getByRole("button", { name: "Cancelar" }));
  await user.click(screen.getByRole("button", { name: "Cerrar" }));
  expect(onClose).toHaveBeenCalledTimes(2);
  expect(calendarKit().storage.saves()).toEqual([]);
});
