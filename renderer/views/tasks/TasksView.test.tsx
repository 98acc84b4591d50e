import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeHost, type FakeHost } from "../../test/fakeHost";
import { installFakeStorage, type FakeStorage } from "../../test/fakeStorage";
import { useTimerStore } from "../../state/useTimerStore";
import { sessionFor } from "../../model/calendar/calendarFixtures";
import { useDataStore } from "../../state/dataStore";
import { defaultStorageData } from "../../model/defaults";
import type { Project, Session, Task } from "../../model/types";
import { TasksView } from "./TasksView";
import { useAnnouncement } from "../../state/announcer";
import { task } from "./taskFixtures";

const pristineData = useDataStore.getState();
const pristineTimer = useTimerStore.getState();
let host: FakeHost;
let storage: FakeStorage;
let answerYes: boolean;

const projects: Project[] = [
  { id: "proj-a", name: "Informes", color: "#6366F1", createdAt: "2026-01-01T00:00:00.000Z" },
  {
    id: "proj-old",
    name: "Antiguo",
    color: "#F59E0B",
    createdAt: "2026-01-01T00:00:00.000Z",
    isArchived: true,
  },
];

const pomodoros = (taskId: string, count: number) =>
  Array.from({ length: count }, () => sessionFor("2026-03-02T09:00", 1500, { taskId }));

async function openWith(tasks: Task[], sessions: Session[] = []) {
  const document = defaultStorageData();
  Object.assign(document, { tasks, sessions, projects });
  storage.setDocument(document);
  await act(() => useDataStore.getState().loadData());
  return render(<TasksView />);
}

const storedTasks = () => storage.document().tasks as Task[];
const storedTask = (id: string) => storedTasks().find((t) => t.id === id);
const cardOf = (title: string) => screen.getByRole("listitem", { name: title });
const shownTitles = () =>
  within(screen.getByRole("list", { name: "Tareas" }))
    .getAllByRole("listitem")
    .map((item) => item.getAttribute("aria-label"));

beforeEach(() => {
  host = installFakeHost();
  storage = installFakeStorage(host);
  answerYes = true;
  host.handle("dialog:message", () => answerYes);
  host.handle("set_window_title", () => null);
});

afterEach(() => {
  host.uninstall();
  act(() => {
    useDataStore.setState(pristineData, true);
    useTimerStore.setState(pristineTimer, true);
  });
});

describe("TasksView form", () => {
  it("adds a trimmed task last among the active ones, pending and not completed", async () => {
    const user = userEvent.setup();
    await openWith([task("Primera", 0), task("Quinta", 5)]);
    expect(screen.getByRole("button", { name: "Añadir" })).toBeDisabled();
    await user.type(screen.getByLabelText("Nueva tarea"), "  Informe anual  ");
    await user.selectOptions(screen.getByLabelText("Proyecto (opcional)"), "Informes");
    await user.type(screen.getByLabelText("Pomodoros estimados"), "3{Enter}");
    await waitFor(() => expect(storedTasks()).toHaveLength(3));
    expect(storedTasks()[2]).toMatchObject({
      title: "Informe anual",
      projectId: "proj-a",
      estimatedPomodoros: 3,
      status: "pendiente",
      completedAt: null,
      order: 6,
    });
    expect(shownTitles()).toEqual(["Primera", "Quinta", "Informe anual"]);
    expect(screen.getByLabelText("Nueva tarea")).toHaveValue("");
  });

  it("offers only projects that are not archived", async () => {
    await openWith([]);
    const options = within(screen.getByLabelText("Proyecto (opcional)")).getAllByRole("option");
    expect(options.map((option) => option.textContent)).toEqual(["Sin proyecto", "Informes"]);
  });

  it("stores no estimate for an empty field and refuses one out of range", async () => {
    const user = userEvent.setup();
    await openWith([]);
    await user.type(screen.getByLabelText("Nueva tarea"), "Sin número");
    await user.type(screen.getByLabelText("Pomodoros estimados"), "0");
    await user.click(screen.getByRole("button", { name: "Añadir" }));
    expect(screen.getByLabelText("Pomodoros estimados")).toBeInvalid();
    expect(storedTasks()).toHaveLength(0);
    await user.clear(screen.getByLabelText("Pomodoros estimados"));
    await user.click(screen.getByRole("button", { name: "Añadir" }));
    await waitFor(() => expect(storedTasks()).toHaveLength(1));
    expect("estimatedPomodoros" in storedTasks()[0]).toBe(false);
  });

  it("edits a task: emptying the estimate and choosing Sin proyecto remove them", async () => {
    const user = userEvent.setup();
    await openWith([task("Diseño", 0, { projectId: "proj-a", estimatedPomodoros: 4 })]);
    await user.click(within(cardOf("Diseño")).getByRole("button", { name: "Editar tarea" }));
    expect(screen.getByRole("textbox", { name: "Editar tarea" })).toHaveValue("Diseño");
    // The form is at the top of the page: the focus goes there, not left on the list.
    expect(screen.getByRole("textbox", { name: "Editar tarea" })).toHaveFocus();
    // The field's new name is not told by the bus: the edit is.
    expect(useAnnouncement.getState().text).toBe("Editando tarea: Diseño.");
    expect(screen.getByLabelText("Pomodoros estimados")).toHaveValue(4);
    await user.clear(screen.getByLabelText("Pomodoros estimados"));
    await user.selectOptions(screen.getByLabelText("Proyecto (opcional)"), "Sin proyecto");
    await user.click(screen.getByRole("button", { name: "Guardar" }));
    await waitFor(() => expect(storedTask("Diseño")?.estimatedPomodoros).toBeUndefined());
    expect(storedTask("Diseño")).not.toHaveProperty("projectId");
    expect(storedTask("Diseño")).toMatchObject({ status: "pendiente", order: 0 });
    expect(screen.getByLabelText("Nueva tarea")).toHaveValue("");
    expect(cardOf("Diseño")).toHaveFocus();
    expect(useAnnouncement.getState().text).toBe("Tarea actualizada: Diseño.");
  });

  it.each<[string, string, string]>([
    ["archived", "proj-old", "Antiguo (archivado)"],
    ["deleted", "proj-gone", "Proyecto eliminado"],
  ])(
    "editing a task of a %s project keeps it, and Sin proyecto can still be chosen",
    async (_what, projectId, label) => {
      const user = userEvent.setup();
      await openWith([task("Vieja", 0, { projectId })]);
      await user.click(screen.getByRole("button", { name: "Editar tarea" }));
      const select = screen.getByLabelText("Proyecto (opcional)");
      expect(within(select).getByRole("option", { name: label })).toHaveProperty("selected", true);
      await user.type(screen.getByRole("textbox", { name: "Editar tarea" }), " (revisada)");
      await user.click(screen.getByRole("button", { name: "Guardar" }));
      await waitFor(() => expect(storedTask("Vieja")?.title).toBe("Vieja (revisada)"));
      expect(storedTask("Vieja")?.projectId).toBe(projectId);
      await user.click(screen.getByRole("button", { name: "Editar tarea" }));
      await user.selectOptions(screen.getByLabelText("Proyecto (opcional)"), "Sin proyecto");
      await user.click(screen.getByRole("button", { name: "Guardar" }));
      await waitFor(() => expect(storedTask("Vieja")).not.toHaveProperty("projectId"));
    },
  );

  it("cancelling an edit empties the form; saving after the task was deleted changes nothing", async () => {
    const user = userEvent.setup();
    await openWith([task("Uno", 0), task("Dos", 1)]);
    await user.click(within(cardOf("Uno")).getByRole("button", { name: "Editar tarea" }));
    await user.click(screen.getByRole("button", { name: "Cancelar edición" }));
    expect(screen.getByLabelText("Nueva tarea")).toHaveValue("");
    await user.click(within(cardOf("Dos")).getByRole("button", { name: "Editar tarea" }));
    await act(() => useDataStore.getState().deleteTask("Dos"));
    await user.click(screen.getByRole("button", { name: "Guardar" }));
    expect(storedTasks().map((t) => t.title)).toEqual(["Uno"]);
    expect(screen.getByLabelText("Nueva tarea")).toHaveValue("");
  });
});

describe("TasksView estimates", () => {
  it("4 of 4 reaches the estimate; Ampliar +1 makes it 5 and the notice goes", async () => {
    const user = userEvent.setup();
    await openWith([task("Informe", 0, { estimatedPomodoros: 4 })], pomodoros("Informe", 4));
    const card = cardOf("Informe");
    expect(within(card).getByText("Estimación alcanzada")).toBeVisible();
    expect(within(card).getByText("100% de la estimación")).toBeVisible();
    expect(within(card).getByText("En línea con la estimación")).toBeVisible();
    expect(
      within(card).getByText("4 sesiones · 1 h 40 min · 4 pomodoros completados de 4"),
    ).toBeVisible();
    await user.click(within(card).getByRole("button", { name: "Ampliar +1" }));
    await waitFor(() => expect(storedTask("Informe")?.estimatedPomodoros).toBe(5));
    expect(within(card).queryByText("Estimación alcanzada")).toBeNull();
    expect(within(card).queryByRole("note")).toBeNull();
    expect(within(card).getByText("80% de la estimación")).toBeVisible();
  });

  it("a fifth pomodoro over 4 shows the task over its estimate in the secondary colour", async () => {
    await openWith([task("Informe", 0, { estimatedPomodoros: 4 })], pomodoros("Informe", 5));
    const card = cardOf("Informe");
    expect(within(card).getByText("Sobre la estimación")).toBeVisible();
    expect(within(card).queryByText("Estimación alcanzada")).toBeNull();
    expect(within(card).getByText("+1 pomodoros sobre lo estimado")).toBeVisible();
    expect(within(card).getByRole("note")).toHaveTextContent("Has alcanzado la estimación.");
    const bar = within(card).getByRole("progressbar").firstElementChild as HTMLElement;
    expect(bar.style.width).toBe("100%");
    expect(bar.style.backgroundColor).toBe("var(--accent-secondary)");
  });

  it("Ampliar +1 goes past 999; the form then saves the task only with an estimate it accepts", async () => {
    const user = userEvent.setup();
    await openWith([task("Enorme", 0, { estimatedPomodoros: 999 })], pomodoros("Enorme", 999));
    await user.click(screen.getByRole("button", { name: "Ampliar +1" }));
    await waitFor(() => expect(storedTask("Enorme")?.estimatedPomodoros).toBe(1000));
    await user.click(screen.getByRole("button", { name: "Editar tarea" }));
    await user.type(screen.getByRole("textbox", { name: "Editar tarea" }), "!");
    await user.click(screen.getByRole("button", { name: "Guardar" }));
    expect(storedTask("Enorme")?.title).toBe("Enorme");
    const estimate = screen.getByRole("spinbutton", { name: "Pomodoros estimados" });
    expect(estimate).toBeInvalid();
    await user.clear(estimate);
    await user.type(estimate, "999");
    await user.click(screen.getByRole("button", { name: "Guardar" }));
    await waitFor(() => expect(storedTask("Enorme")?.title).toBe("Enorme!"));
    expect(storedTask("Enorme")?.estimatedPomodoros).toBe(999);
  });

  it("a task without an estimate shows no bar, badge or notice", async () => {
    await openWith([task("Libre", 0)], pomodoros("Libre", 2));
    const card = cardOf("Libre");
    expect(within(card).queryByRole("progressbar")).toBeNull();
    expect(within(card).queryByRole("note")).toBeNull();
    expect(within(card).getByText("2 sesiones · 50 min · 2 pomodoros completados")).toBeVisible();
  });

  it("summarises every task's estimate, whatever the filter", async () => {
    await openWith(
      [
        task("Informe", 0, { estimatedPomodoros: 1 }),
        task("Diseño", 1, { estimatedPomodoros: 4, status: "completada" }),
      ],
      [...pomodoros("Informe", 4), ...pomodoros("Diseño", 2)],
    );
    const summary = screen.getByRole("region", { name: "Resumen de estimaciones" });
    expect(within(summary).getByText("38%")).toBeVisible();
    expect(within(summary).getByText("Infraestimas")).toBeVisible();
    expect(within(summary).getByText("2")).toBeVisible();
    expect(
      within(summary).getByText("Mayores desviaciones: Informe (+3) · Diseño (-2)"),
    ).toBeVisible();
  });

  it("without estimated work the summary reads —, Sin Datos and 0", async () => {
    await openWith([task("Nada", 0)]);
    const summary = screen.getByRole("region", { name: "Resumen de estimaciones" });
    expect(within(summary).getByText("—")).toBeVisible();
    expect(within(summary).getByText("Sin Datos")).toBeVisible();
    expect(within(summary).queryByText(/^Mayores desviaciones/)).toBeNull();
  });
});

describe("TasksView status and lists", () => {
  it("completes, archives and reactivates, each moving the task between the filters", async () => {
    const user = userEvent.setup();
    await openWith([task("Tarea", 0)]);
    expect(screen.getByRole("button", { name: "Activas" })).toHaveAttribute("aria-pressed", "true");
    await user.click(screen.getByRole("button", { name: "Marcar como completada" }));
    await waitFor(() => expect(storedTask("Tarea")?.status).toBe("completada"));
    expect(Number.isNaN(Date.parse(storedTask("Tarea")?.completedAt ?? ""))).toBe(false);
    expect(
      screen.getByText("Aún no tienes tareas activas. Añade una arriba para empezar."),
    ).toBeVisible();

    await user.click(screen.getByRole("button", { name: "Completadas" }));
    const done = cardOf("Tarea");
    expect(within(done).queryByRole("button", { name: "Marcar como completada" })).toBeNull();
    expect(within(done).queryByRole("button", { name: "Archivar tarea" })).toBeNull();
    expect(within(done).getByRole("button", { name: "Editar tarea" })).toHaveAttribute(
      "title",
      "Editar tarea",
    );

    act(() => {
      void useDataStore.getState().updateTask("Tarea", { status: "en curso", completedAt: null });
    });
    await user.click(screen.getByRole("button", { name: "Activas" }));
    await user.click(screen.getByRole("button", { name: "Archivar tarea" }));
    await waitFor(() =>
      expect(storedTask("Tarea")).toMatchObject({ status: "archivada", completedAt: null }),
    );
    await user.click(screen.getByRole("button", { name: "Archivadas" }));
    await user.click(screen.getByRole("button", { name: "Reactivar tarea" }));
    await waitFor(() => expect(storedTask("Tarea")?.status).toBe("pendiente"));
    expect(screen.getByText("No hay tareas archivadas.")).toBeVisible();
  });

  it("dragging the first active task onto the third gives the order 2, 3, 1", async () => {
    await openWith([
      task("done", 0, { status: "completada" }),
      task("a", 1),
      task("b", 2, { status: "en curso" }),
      task("old", 3, { status: "archivada" }),
      task("c", 4),
    ]);
    const dataTransfer = { setData: () => undefined, effectAllowed: "" };
    fireEvent.dragStart(cardOf("a"), { dataTransfer });
    expect(cardOf("a")).toHaveClass("opacity-50");
    fireEvent.dragOver(cardOf("c"), { dataTransfer });
    fireEvent.drop(cardOf("c"), { dataTransfer });
    fireEvent.dragEnd(cardOf("a"), { dataTransfer });
    await waitFor(() => expect(shownTitles()).toEqual(["b", "c", "a"]));
    const orders = Object.fromEntries(storedTasks().map((t) => [t.id, t.order]));
    expect(orders).toEqual({ b: 0, c: 1, a: 2, done: 3, old: 4 });
    expect(cardOf("a")).not.toHaveClass("opacity-50");
  });

  it("moves a focused task by Alt+arrows to the order a drag gives, tells it and keeps the focus", async () => {
    const user = userEvent.setup();
    await openWith([
      task("done", 0, { status: "completada" }),
      task("a", 1),
      task("b", 2, { status: "en curso" }),
      task("old", 3, { status: "archivada" }),
      task("c", 4),
    ]);
    cardOf("a").focus();
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    await waitFor(() => expect(shownTitles()).toEqual(["b", "a", "c"]));
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    await waitFor(() => expect(shownTitles()).toEqual(["b", "c", "a"]));
    // The same stored order as the drag of "a" onto "c" above.
    const orders = Object.fromEntries(storedTasks().map((t) => [t.id, t.order]));
    expect(orders).toEqual({ b: 0, c: 1, a: 2, done: 3, old: 4 });
    expect(cardOf("a")).toHaveFocus();
    expect(useAnnouncement.getState().text).toBe("Tarea «a» movida a la posición 3 de 3.");

    // At the end of the list, or with a key the card does not use, nothing moves.
    const saves = storage.saves().length;
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    await user.keyboard("{ArrowUp}");
    await user.keyboard("{Control>}{Alt>}{ArrowUp}{/Alt}{/Control}");
    expect(storage.saves()).toHaveLength(saves);
    expect(shownTitles()).toEqual(["b", "c", "a"]);
  });

  it("moves nothing by keys pressed on a card's buttons or under the other filters", async () => {
    const user = userEvent.setup();
    await openWith([
      task("x", 0),
      task("y", 1),
      task("z", 2, { status: "completada" }),
      task("w", 3, { status: "completada" }),
    ]);
    within(cardOf("x")).getByRole("button", { name: "Editar tarea" }).focus();
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    await user.click(screen.getByRole("button", { name: "Completadas" }));
    cardOf("z").focus();
    await user.keyboard("{Alt>}{ArrowDown}{/Alt}");
    expect(storage.saves()).toHaveLength(0);
  });

  it("cards cannot be dragged under the other filters", async () => {
    const user = userEvent.setup();
    await openWith([
      task("x", 0, { status: "completada" }),
      task("y", 1, { status: "completada" }),
    ]);
    await user.click(screen.getByRole("button", { name: "Completadas" }));
    expect(cardOf("x")).not.toHaveAttribute("draggable");
    fireEvent.dragStart(cardOf("x"));
    fireEvent.drop(cardOf("y"));
    expect(storage.saves()).toHaveLength(0);
  });
});

describe("TasksView deleting", () => {
  it("asks with the title in «», then frees the timer and keeps the sessions", async () => {
    const user = userEvent.setup();
    await openWith([task("Informe", 0), task("Otra", 1)], pomodoros("Informe", 2));
    act(() => useTimerStore.setState({ selectedTaskId: "Informe" }));
    await user.click(within(cardOf("Informe")).getByRole("button", { name: "Eliminar tarea" }));
    await waitFor(() => expect(storedTask("Informe")).toBeUndefined());
    expect(host.callsOf("dialog:message")[0].message).toBe(
      "¿Eliminar la tarea «Informe»? Las sesiones se conservarán sin asociar a una tarea.",
    );
    expect(useTimerStore.getState().selectedTaskId).toBe("");
    const sessions = storage.document().sessions as Session[];
    expect(sessions).toHaveLength(2);
    expect(sessions.every((session) => !("taskId" in session))).toBe(true);
  });

  it("hands the focus to the next card, or the form once the list is empty, and tells it", async () => {
    const user = userEvent.setup();
    await openWith([task("Uno", 0), task("Dos", 1)]);
    await user.click(within(cardOf("Uno")).getByRole("button", { name: "Eliminar tarea" }));
    await waitFor(() => expect(storedTask("Uno")).toBeUndefined());
    await waitFor(() => expect(cardOf("Dos")).toHaveFocus());
    expect(useAnnouncement.getState().text).toBe("Tarea eliminada: Uno.");
    await user.click(within(cardOf("Dos")).getByRole("button", { name: "Eliminar tarea" }));
    await waitFor(() => expect(storedTask("Dos")).toBeUndefined());
    await waitFor(() => expect(screen.getByRole("textbox", { name: "Nueva tarea" })).toHaveFocus());
  });

  it("a no keeps the task and the timer's choice", async () => {
    const user = userEvent.setup();
    answerYes = false;
    await openWith([task("Informe", 0)]);
    act(() => useTimerStore.setState({ selectedTaskId: "Informe" }));
    await user.click(screen.getByRole("button", { name: "Eliminar tarea" }));
    await waitFor(() => expect(host.callsOf("dialog:message")).toHaveLength(1));
    expect(storedTask("Informe")).toBeDefined();
    expect(useTimerStore.getState().selectedTaskId).toBe("Informe");
  });
});
