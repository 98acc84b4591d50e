import { act, cleanup, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { builtInPresets, builtInProjects } from "../../model/defaults";
import type { PhaseType, Task } from "../../model/types";
import { pressKey } from "../../root/rootTestKit";
import { endPage, mainTimerButton } from "../../root/rootTestKit";
import { openTimerTab, setTimer, START_MS, workSession, type TimerPage } from "./timerViewTestKit";

let page: TimerPage | undefined;
afterEach(() => {
  endPage(page);
  page = undefined;
});

const task = (id: string, title: string, changes: Partial<Task> = {}): Task => ({
  id,
  title,
  status: "pendiente",
  createdAt: "2026-12-01T00:00:00.000Z",
  completedAt: null,
  order: 0,
  ...changes,
});

describe("the controls", () => {
  it("disables reset and hides the distraction controls while idle, and enables them once started", async () => {
    page = await openTimerTab();
    expect(screen.getByRole("button", { name: "Reiniciar temporizador" })).toBeDisabled();
    expect(screen.queryByRole("group", { name: "Registro de distracciones" })).toBeNull();

    await page.user.click(mainTimerButton(false));
    expect(page.useTimerStore.getState().status).toBe("running");
    expect(screen.getByRole("button", { name: "Reiniciar temporizador" })).toBeEnabled();
    expect(screen.getByRole("group", { name: "Registro de distracciones" })).toBeInTheDocument();

    // The tooltip follows the state; the description the bus holds does not,
    // as the engine never tells it changed.
    expect(mainTimerButton().closest("[title]")).toHaveAttribute("title", "Pausar (Espacio)");
    expect(mainTimerButton()).toHaveAccessibleDescription("");
    await page.user.click(mainTimerButton(true));
    expect(page.useTimerStore.getState().status).toBe("paused");
    // The start button, which goes on with the paused phase.
    expect(mainTimerButton().closest("[title]")).toHaveAttribute("title", "Iniciar (Espacio)");
    await page.user.click(mainTimerButton(false));
    expect(page.useTimerStore.getState().status).toBe("running");
  });

  it.each<[PhaseType, boolean]>([
    ["pomodoro", true],
    ["shortBreak", true],
    ["longBreak", true],
    ["stopwatch", false],
    ["countdown", false],
  ])("offers the skip button for %s: %s", async (type, offered) => {
    page = await openTimerTab();
    act(() => page?.useTimerStore.getState().setTimerType(type));
    expect(screen.queryByRole("button", { name: "Saltar a siguiente fase" }) !== null).toBe(
      offered,
    );
    expect(screen.queryByLabelText("Preset:") !== null).toBe(offered);
  });

  it("skips with no record of an idle phase and highlights the chosen mode tab", async () => {
    page = await openTimerTab();
    await page.user.click(screen.getByRole("button", { name: "Saltar a siguiente fase" }));
    expect(page.useTimerStore.getState().type).toBe("shortBreak");
    expect(screen.getByRole("button", { name: "Descanso Corto" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    expect(screen.getByRole("button", { name: "Pomodoro" })).toHaveAttribute(
      "aria-pressed",
      "false",
    );
    await page.user.click(screen.getByRole("button", { name: "Cronómetro" }));
    expect(page.useTimerStore.getState().type).toBe("stopwatch");
    expect(page.storage.document().sessions).toEqual([]);
  });

  it("asks the window for full screen from the focus-mode button and reports a refusal", async () => {
    page = await openTimerTab();
    const button = screen.getByRole("button", { name: "Modo foco" });
    expect(button).toHaveAttribute("title", "Entrar en modo foco (F11 o Ctrl+Shift+F)");
    await page.user.click(button);
    await page.flush();
    expect(page.host.callsOf("window:set_fullscreen")).toEqual([{ fullscreen: true }]);

    cleanup();
    endPage(page);
    page = await openTimerTab();
    page.host.handle("window:set_fullscreen", () => {
      throw "sin gestor de ventanas";
    });
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await page.user.click(screen.getByRole("button", { name: "Modo foco" }));
    await page.flush();
    expect(logged).toHaveBeenCalledWith(
      "No se pudo activar el modo foco:",
      "sin gestor de ventanas",
    );
  });
});

describe("the ring", () => {
  it.each([
    [3725, "01:02:05"],
    [3599, "59:59"],
  ])("shows %i seconds as %s", async (seconds, text) => {
    page = await openTimerTab();
    setTimer(page, { remainingSec: seconds });
    expect(screen.getByRole("timer")).toHaveTextContent(text);
  });

  it("counts the stopwatch up from its elapsed seconds", async () => {
    page = await openTimerTab();
    act(() => page?.useTimerStore.getState().setTimerType("stopwatch"));
    setTimer(page, { elapsedSec: 125 });
    expect(screen.getByRole("timer")).toHaveTextContent("02:05");
  });

  it("is not drawn while the page is hidden, and shows the time at once when it is shown", async () => {
    const setVisibility = (value: DocumentVisibilityState) => {
      Object.defineProperty(document, "visibilityState", { configurable: true, value });
      act(() => {
        document.dispatchEvent(new Event("visibilitychange"));
      });
    };
    try {
      page = await openTimerTab();
      await page.user.click(mainTimerButton(false));
      await page.flush(3_100);
      expect(screen.getByRole("timer")).toHaveTextContent("24:57");
      setVisibility("hidden");
      for (let second = 0; second < 10; second++) await page.flush(1000);
      // The engine went on, woken at the heartbeat mark; the ring was left as it was.
      expect(page.useTimerStore.getState().remainingSec).toBe(1490);
      expect(screen.getByRole("timer")).toHaveTextContent("24:57");
      setVisibility("visible");
      expect(screen.getByRole("timer")).toHaveTextContent("24:47");
    } finally {
      Reflect.deleteProperty(document, "visibilityState");
    }
  });

  it("reads Ciclo 6 de 4 beyond the preset's cycles", async () => {
    page = await openTimerTab();
    setTimer(page, { currentCycle: 6 });
    expect(screen.getByText("Ciclo 6 de 4")).toBeInTheDocument();
  });

  it("names the shown project and the selected task, even an archived one, under the clock", async () => {
    page = await openTimerTab({ tasks: [task("task-a", "Informe", { status: "archivada" })] });
    setTimer(page, { selectedTaskId: "task-a" });
    const ring = screen.getByRole("timer").parentElement as HTMLElement;
    expect(within(ring).getByText("Deep Work")).toBeInTheDocument();
    expect(within(ring).getByText("Informe")).toBeInTheDocument();
  });

  it("names the project the phase is recorded under: none, as Quillmet, when the selected one is gone", async () => {
    const [deepWork, coding] = builtInProjects();
    page = await openTimerTab({ projects: [{ ...deepWork, isArchived: true }, coding] });
    const ring = () => screen.getByRole("timer").parentElement as HTMLElement;
    setTimer(page, { selectedProjectId: deepWork.id });
    expect(within(ring()).getByText(deepWork.name)).toBeInTheDocument();

    for (const selectedProjectId of ["proj-gone", ""]) {
      setTimer(page, { selectedProjectId });
      expect(screen.getByLabelText("Proyecto:")).toHaveDisplayValue("—");
      expect(within(ring()).queryByText(coding.name)).toBeNull();
      const name = within(ring()).getByText("Quillmet");
      expect(name.previousElementSibling).toHaveStyle({ background: "#8B5CF6" });
      expect(ring().parentElement!.querySelector(".timer-backglow")).toHaveStyle({
        background: "var(--accent-primary)",
      });
    }

    cleanup();
    endPage(page);
    page = await openTimerTab({ projects: [] });
    expect(within(ring()).getByText("Quillmet")).toBeInTheDocument();
  });
});

describe("the countdown set-up", () => {
  it("shows the idle countdown's own length and sets the engine's target", async () => {
    page = await openTimerTab();
    await page.user.click(screen.getByRole("button", { name: "Cuenta Atrás" }));
    expect(screen.getByText("30 min")).toBeInTheDocument();
    expect(screen.getByRole("slider")).toHaveValue("30");

    await page.user.click(screen.getByRole("button", { name: "45m" }));
    expect(page.useTimerStore.getState().targetDurationSec).toBe(2700);
    expect(screen.getByRole("slider")).toHaveValue("45");
    expect(screen.getByRole("button", { name: "45m" })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByRole("timer")).toHaveTextContent("45:00");

    // A countdown set elsewhere (a finished or cancelled one keeps its length) shows that length.
    setTimer(page, { targetDurationSec: 3600, remainingSec: 3600 });
    expect(screen.getByText("60 min")).toBeInTheDocument();

    await page.user.click(mainTimerButton(false));
    expect(screen.queryByRole("slider")).toBeNull();
  });
});

describe("the lists", () => {
  it("lists active projects, all presets and open tasks, and chooses through the engine", async () => {
    page = await openTimerTab({
      tasks: [
        task("task-a", "Informe", { projectId: "proj-coding" }),
        task("task-b", "Viejo", { status: "archivada" }),
      ],
    });
    const taskList = screen.getByLabelText("Tarea:");
    expect(
      within(taskList)
        .getAllByRole("option")
        .map((option) => option.textContent),
    ).toEqual(["Sin tarea", "Informe"]);
    await page.user.selectOptions(taskList, "Informe");
    expect(page.useTimerStore.getState().selectedProjectId).toBe("proj-coding");
    expect(screen.getByLabelText("Proyecto:")).toHaveValue("proj-coding");
    await page.user.selectOptions(taskList, "Sin tarea");
    expect(page.useTimerStore.getState()).toMatchObject({
      selectedTaskId: "",
      selectedProjectId: "proj-coding",
    });

    await page.user.selectOptions(screen.getByLabelText("Preset:"), "Ultra Focus (50/10)");
    expect(page.useTimerStore.getState()).toMatchObject({
      selectedPresetId: "preset-extended",
      targetDurationSec: 3000,
    });
  });

  it("gives a value that is not among the entries an entry of its own, and leaves it on another choice", async () => {
    const [deepWork, ...others] = builtInProjects();
    page = await openTimerTab({
      projects: [{ ...deepWork, isArchived: true }, ...others],
      tasks: [task("task-old", "Viejo", { status: "archivada" })],
    });
    const projectList = screen.getByLabelText("Proyecto:");
    expect(projectList).toHaveDisplayValue("Deep Work (Archivado)");
    // Chosen by value: the names hold "&", which the helper's text match does not see.
    await page.user.selectOptions(projectList, others[0].id);
    expect(page.useTimerStore.getState().selectedProjectId).toBe(others[0].id);
    expect(within(projectList).queryByText("Deep Work (Archivado)")).toBeNull();

    setTimer(page, { selectedProjectId: "proj-deleted", selectedPresetId: "preset-deleted" });
    expect(projectList).toHaveDisplayValue("—");
    expect(screen.getByLabelText("Preset:")).toHaveDisplayValue("—");
    await page.user.selectOptions(screen.getByLabelText("Preset:"), builtInPresets()[0].name);
    expect(page.useTimerStore.getState().selectedPresetId).toBe(builtInPresets()[0].id);

    setTimer(page, { selectedTaskId: "task-old" });
    expect(screen.getByLabelText("Tarea:")).toHaveDisplayValue("Viejo (Archivada)");
    setTimer(page, { selectedTaskId: "task-deleted" });
    expect(screen.getByLabelText("Tarea:")).toHaveDisplayValue("—");
    await page.user.selectOptions(screen.getByLabelText("Tarea:"), "Sin tarea");
    expect(page.useTimerStore.getState().selectedTaskId).toBe("");
  });
});

describe("the distraction controls", () => {
  it("records one distraction per click and per choice, the same category twice included", async () => {
    page = await openTimerTab();
    await page.user.click(mainTimerButton(false));
    const group = screen.getByRole("group", { name: "Registro de distracciones" });
    const button = within(group).getByRole("button", { name: "Me he distraído 0" });
    expect(button).toHaveAttribute("title", "Registrar una distracción (D)");
    await page.user.click(button);

    const list = within(group).getByRole("combobox", {
      name: "Registrar distracción con categoría",
    });
    expect(
      within(list)
        .getAllByRole("group")
        .map((optgroup) => optgroup.getAttribute("label")),
    ).toEqual(["Internas", "Externas", "Otra"]);
    await page.user.selectOptions(list, "Ruido");
    expect(list).toHaveDisplayValue("Categoría…");
    await page.user.selectOptions(list, "Ruido");
    expect(page.useTimerStore.getState().distractions.map((item) => item.category)).toEqual([
      "otra",
      "ruido",
      "ruido",
    ]);
    expect(within(group).getByRole("button", { name: "Me he distraído 3" })).toBeInTheDocument();
  });

  it("is hidden during a running break", async () => {
    page = await openTimerTab();
    act(() => page?.useTimerStore.getState().setTimerType("shortBreak"));
    await page.user.click(mainTimerButton(false));
    expect(screen.queryByRole("group", { name: "Registro de distracciones" })).toBeNull();
  });
});

describe("the note", () => {
  it("hands every change to the engine", async () => {
    page = await openTimerTab();
    const note = screen.getByPlaceholderText(
      "¿En qué estás trabajando ahora mismo? (Nota opcional)...",
    );
    await page.user.type(note, "Capítulo 3");
    expect(page.useTimerStore.getState().note).toBe("Capítulo 3");
  });
});

describe("the daily goal", () => {
  const hour = 3_600_000;

  it("reads 0.0h with an empty bar when nothing was recorded today", async () => {
    page = await openTimerTab({
      sessions: [workSession("s-yesterday", START_MS - 24 * hour, 3600)],
    });
    expect(screen.getByText("0.0h / 4.0h (0%)")).toBeInTheDocument();
    expect(screen.getByRole("progressbar", { name: "Meta Diaria" })).toHaveAttribute(
      "aria-valuenow",
      "0",
    );
    expect(screen.queryByText("✨ ¡Alcanzada!")).toBeNull();
  });

  it("reads 4.5h / 4.0h (100%) and shows the reached badge at four and a half hours of work", async () => {
    page = await openTimerTab({
      sessions: [
        workSession("s-1", START_MS - hour, 3 * 3600),
        workSession("s-2", START_MS - 5 * 60_000, 1.5 * 3600 - 1800, "stopwatch"),
        workSession("s-3", START_MS - 4 * 60_000, 1800, "countdown"),
        // Breaks do not count.
        workSession("s-break", START_MS - 2 * 60_000, 900, "shortBreak"),
      ],
    });
    expect(screen.getByText("4.5h / 4.0h (100%)")).toBeInTheDocument();
    expect(screen.getByText("✨ ¡Alcanzada!")).toHaveClass("animate-pulse-glow");
  });

  it("leaves its figures out while the history is still coming in, then shows them", async () => {
    const sessions = [workSession("s-1", START_MS - hour, 5 * 3600)];
    page = await openTimerTab({ sessions });
    act(() => page?.useDataStore.setState({ pendingList: "sessions", sessions: [] }));
    const bar = screen.getByRole("progressbar", { name: "Meta Diaria" });
    expect(screen.getByText("0.0h / 4.0h (0%)")).toHaveClass("invisible");
    expect(bar).toHaveAttribute("aria-busy", "true");
    expect(bar).not.toHaveAttribute("aria-valuenow");
    act(() => page?.useDataStore.setState({ pendingList: null, sessions }));
    expect(screen.getByText("5.0h / 4.0h (100%)")).not.toHaveClass("invisible");
    expect(bar).toHaveAttribute("aria-valuenow", "100");
    expect(screen.getByText("✨ ¡Alcanzada!")).toBeInTheDocument();
  });

  it.each([0, -30, null, "240"])("reads a daily goal of %j as 240 minutes", async (goal) => {
    page = await openTimerTab({
      settings: { dailyGoalMin: goal } as never,
      sessions: [workSession("s-1", START_MS - 60_000, 3600)],
    });
    expect(screen.getByText("1.0h / 4.0h (25%)")).toBeInTheDocument();
    expect(screen.queryByText("✨ ¡Alcanzada!")).toBeNull();
  });

  it("starts a new day at local midnight", async () => {
    page = await openTimerTab({ sessions: [workSession("s-1", START_MS - 60_000, 3600)] });
    expect(screen.getByText("1.0h / 4.0h (25%)")).toBeInTheDocument();
    // To just past the next local midnight, whatever the zone.
    const opened = new Date(START_MS);
    const midnight = new Date(opened.getFullYear(), opened.getMonth(), opened.getDate() + 1);
    await page.flush(midnight.getTime() - START_MS + 60_000);
    expect(screen.getByText("0.0h / 4.0h (0%)")).toBeInTheDocument();
  });

  it("counts a phase once it is recorded", async () => {
    page = await openTimerTab({ settings: { dailyGoalMin: 1 } as never });
    act(() => page?.useTimerStore.getState().setCustomCountdownDuration(1));
    await page.user.click(mainTimerButton(false));
    expect(screen.getByText("0.0h / 0.0h (0%)")).toBeInTheDocument();
    await page.flush(61_000);
    expect(screen.getByText("✨ ¡Alcanzada!")).toBeInTheDocument();
  });
});

describe("the reset question", () => {
  async function runFor(seconds: number) {
    if (!page) throw new Error("no page");
    await page.user.click(mainTimerButton(false));
    await page.flush(seconds * 1000);
  }

  it("promises no record below a minute, and cancels without one", async () => {
    page = await openTimerTab();
    await runFor(59);
    await page.user.click(screen.getByRole("button", { name: "Reiniciar temporizador" }));
    const dialog = screen.getByRole("dialog", { name: "¿Reiniciar temporizador?" });
    expect(dialog).toHaveTextContent(
      "Llevas menos de un minuto trabajado, por lo que este tramo no se registrará en el historial.",
    );
    expect(dialog).toHaveAccessibleDescription(
      "La sesión actual se detendrá. Llevas menos de un minuto trabajado, por lo que este tramo no se registrará en el historial.",
    );
    // The timer keeps running under the question and the text follows it.
    await page.flush(2000);
    expect(dialog).toHaveTextContent(
      "Has trabajado 1 min. Este tiempo se guardará automáticamente",
    );
    expect(dialog).toHaveAccessibleDescription(
      /^La sesión actual se detendrá\. Has trabajado 1 min\. Este tiempo se guardará automáticamente/,
    );
    within(dialog).getByRole("button", { name: "Guardar y reiniciar" });
  });

  it("keeps the phase on Continuar sesión and on Escape", async () => {
    page = await openTimerTab();
    await runFor(10);
    await page.user.click(screen.getByRole("button", { name: "Reiniciar temporizador" }));
    const dialog = screen.getByRole("dialog", { name: "¿Reiniciar temporizador?" });
    expect(within(dialog).getByRole("button", { name: "Continuar sesión" })).toHaveFocus();
    await page.user.click(within(dialog).getByRole("button", { name: "Continuar sesión" }));
    expect(screen.queryByRole("dialog")).toBeNull();

    await page.user.click(screen.getByRole("button", { name: "Reiniciar temporizador" }));
    pressKey("Escape");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(page.useTimerStore.getState().status).toBe("running");
  });

  it("records 125 seconds as a cancelled session on Guardar y reiniciar", async () => {
    page = await openTimerTab();
    await runFor(125);
    await page.user.click(screen.getByRole("button", { name: "Reiniciar temporizador" }));
    const dialog = screen.getByRole("dialog", { name: "¿Reiniciar temporizador?" });
    expect(dialog).toHaveTextContent("Has trabajado 2 min");
    await page.user.click(within(dialog).getByRole("button", { name: "Guardar y reiniciar" }));
    await page.flush();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(page.useTimerStore.getState().status).toBe("idle");
    expect(page.storage.document().sessions).toMatchObject([
      { durationSec: 125, note: "[Sesión cancelada]", type: "pomodoro" },
    ]);
  });

  it.each([
    [
      "the phase ends and the next one starts by itself",
      async (p: TimerPage) => p.flush(25 * 60_000),
    ],
    ["the phase is skipped from the keyboard", async () => pressKey("KeyN", { ctrl: true })],
  ])("closes when %s, so confirming cannot cancel the next phase", async (_what, end) => {
    page = await openTimerTab({
      settings: { autoStartBreaks: true, enableFocusRating: false } as never,
    });
    await runFor(65);
    await page.user.click(screen.getByRole("button", { name: "Reiniciar temporizador" }));
    expect(screen.getByRole("dialog", { name: "¿Reiniciar temporizador?" })).toBeInTheDocument();
    // Focus is in the dialog, so the keyboard's skip reaches the root from the page itself.
    (document.activeElement as HTMLElement | null)?.blur();
    await end(page);
    await page.flush();
    expect(screen.queryByRole("dialog", { name: "¿Reiniciar temporizador?" })).toBeNull();
    expect(page.useTimerStore.getState().type).toBe("shortBreak");
  });

  it("closes the root's own question, opened with Escape, when the phase ends", async () => {
    page = await openTimerTab({
      settings: { autoStartBreaks: true, enableFocusRating: false } as never,
    });
    await runFor(5);
    pressKey("Escape", {}, document.body);
    expect(screen.getByRole("dialog", { name: "¿Reiniciar temporizador?" })).toBeInTheDocument();
    act(() => page?.useTimerStore.getState().skipPhase());
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
