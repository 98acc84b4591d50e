import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FocusModeProps } from "./FocusMode";
import { endPage, preparePage, pressKey, startPage, type Page } from "../../root/rootTestKit";
import type { Settings } from "../../model/types";
import type { TimerState } from "../../model/timer/types";

let page: Page | undefined;
afterEach(() => {
  endPage(page);
  page = undefined;
});

const C = 2 * Math.PI * 142;

/** The focus mode alone, over a loaded document, with the timer in the given state. */
async function showFocusMode(
  options: {
    timer?: Partial<TimerState>;
    settings?: Partial<Settings>;
    props?: Partial<FocusModeProps>;
  } = {},
) {
  const prepared = await preparePage({ settings: options.settings });
  page = prepared;
  document.documentElement.style.visibility = "visible";
  const { FocusMode } = await import("./FocusMode");
  void prepared.useDataStore.getState().loadData();
  await prepared.flush();
  if (options.timer) act(() => prepared.useTimerStore.setState(options.timer!));
  const props: FocusModeProps = {
    onExit: vi.fn(),
    hideAll: false,
    controlsVisible: true,
    onToggleHideAll: vi.fn(),
    ...options.props,
  };
  render(<FocusMode {...props} />);
  return { page: prepared, props };
}

const arc = () => screen.getByTestId("focus-arc");
const clock = () => screen.getByRole("timer");
const footer = "Esc para salir · Ctrl+Shift+F para alternar modo foco";

describe("the ring and the clock", () => {
  it.each([
    [0, C, "hidden"],
    [0.5, C / 2, "visible"],
    [1, 0, "visible"],
    [1.7, 0, "visible"],
  ])("at progress %s shifts the arc by %f (%s)", async (progress, offset, visibility) => {
    await showFocusMode({ timer: { progress } });
    expect(Number(arc().getAttribute("stroke-dashoffset"))).toBeCloseTo(offset, 6);
    expect(Number(arc().getAttribute("stroke-dasharray"))).toBeCloseTo(C, 6);
    expect(arc()).toHaveStyle({ visibility });
    expect(arc()).toHaveAttribute("stroke-linecap", "round");
  });

  it("paints the arc in the project's colour, else the theme's accent", async () => {
    const shown = await showFocusMode({ timer: { selectedProjectId: "proj-study" } });
    expect(arc().style.stroke).toBe("#10B981");
    act(() => shown.page.useTimerStore.setState({ selectedProjectId: "proj_gone" }));
    expect(arc().style.stroke).toBe("var(--accent-primary)");
    expect(screen.getByText("Sin proyecto seleccionado")).toBeInTheDocument();
  });

  it.each([
    ["pomodoro", { remainingSec: 2700 }, "Enfoque", "45:00"],
    ["countdown", { remainingSec: 3600 }, "Cuenta atrás", "01:00:00"],
    ["stopwatch", { elapsedSec: 3725, remainingSec: 0 }, "Cronómetro", "01:02:05"],
    ["longBreak", { remainingSec: 899 }, "Descanso", "14:59"],
  ] as const)("labels a %s and shows its clock", async (type, time, label, text) => {
    await showFocusMode({ timer: { type, ...time } });
    expect(screen.getByText(label)).toBeInTheDocument();
    expect(clock()).toHaveTextContent(text);
    // Read when asked for, not announced at every second.
    expect(clock()).toHaveAttribute("aria-live", "off");
  });
});

describe("what the chrome shows", () => {
  it("names the task and the project, or says there are none", async () => {
    const shown = await showFocusMode();
    expect(screen.getByText("Sesión de enfoque")).toBeInTheDocument();
    expect(screen.getByText("Deep Work")).toBeInTheDocument();
    const data = shown.page.useDataStore;
    act(() =>
      data.setState({
        tasks: [
          {
            id: "task_1",
            title: "Revisar el informe",
            status: "en curso",
            createdAt: "2026-12-01T00:00:00.000Z",
            completedAt: null,
            order: 0,
          },
        ],
      }),
    );
    act(() => shown.page.useTimerStore.setState({ selectedTaskId: "task_1" }));
    expect(screen.getByText("Revisar el informe")).toBeInTheDocument();
  });

  const avoided = { avoidedApps: ["steam.exe", "discord.exe"], avoidedWebsites: ["youtube.com"] };
  it.each<[string, TimerState["status"], TimerState["type"], Partial<Settings>, boolean]>([
    ["a running pomodoro without anything to avoid", "running", "pomodoro", {}, false],
    ["a paused pomodoro", "paused", "pomodoro", avoided, false],
    ["a running break", "running", "shortBreak", avoided, false],
    ["a running countdown", "running", "countdown", avoided, true],
    ["only websites", "running", "stopwatch", { avoidedWebsites: ["x.com"] }, true],
  ])("reminds of what to avoid for %s: %s", async (_what, status, type, settings, shown) => {
    await showFocusMode({ timer: { status, type }, settings });
    expect(screen.queryByText(/Recordatorio: mantener el foco/) !== null).toBe(shown);
  });

  it("opens the reminder at first and folds it with its line", async () => {
    await showFocusMode({ timer: { status: "running" }, settings: avoided });
    const line = screen.getByRole("button", { name: "Recordatorio: mantener el foco −" });
    expect(screen.getByText("Aplicaciones: steam.exe, discord.exe")).toBeInTheDocument();
    expect(screen.getByText("Webs: youtube.com")).toBeInTheDocument();
    fireEvent.click(line);
    expect(line).toHaveTextContent("Recordatorio: mantener el foco +");
    expect(screen.queryByText(/^Aplicaciones:/)).toBeNull();
  });

  it.each([
    [true, "Mostrar interfaz"],
    [false, "Ocultar todo"],
  ])("with hide-all %s offers %s, remembered in the settings", async (hideAll, text) => {
    const shown = await showFocusMode({ props: { hideAll } });
    const toggle = screen.getByRole("button", { name: text });
    expect(toggle).toHaveAttribute("title", "Recordar esta opción");
    fireEvent.click(toggle);
    expect(shown.props.onToggleHideAll).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "Salir del modo foco (Esc)" }));
    expect(shown.props.onExit).toHaveBeenCalledTimes(1);
  });

  it("with hide-all on and the controls hidden keeps only the ring, the label and the clock", async () => {
    await showFocusMode({
      timer: { status: "running" },
      settings: { avoidedApps: ["steam.exe"] },
      props: { hideAll: true, controlsVisible: false },
    });
    expect(screen.queryAllByRole("button")).toEqual([]);
    expect(screen.queryByText("Sesión de enfoque")).toBeNull();
    expect(screen.queryByText(footer)).toBeNull();
    expect(screen.getByText("Enfoque")).toBeInTheDocument();
    expect(clock()).toHaveTextContent("25:00");
  });
});

describe("the controls", () => {
  it("start, pause and resume the timer with the main button", async () => {
    const shown = await showFocusMode();
    const timer = shown.page.useTimerStore;
    fireEvent.click(screen.getByRole("button", { name: "Empezar" }));
    expect(timer.getState().status).toBe("running");
    expect(screen.getByRole("group", { name: "Registro de distracciones" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Pausar" }));
    expect(timer.getState().status).toBe("paused");
    fireEvent.click(screen.getByRole("button", { name: "Reanudar" }));
    expect(timer.getState().status).toBe("running");
  });

  it("skips a countdown that ran a minute as skipped and leaves an idle countdown", async () => {
    const shown = await showFocusMode();
    const timer = shown.page.useTimerStore;
    act(() => timer.getState().setCustomCountdownDuration(45));
    fireEvent.click(screen.getByRole("button", { name: "Empezar" }));
    await shown.page.flush(61_000);
    act(() => timer.getState().tick());
    fireEvent.click(screen.getByRole("button", { name: "Siguiente fase" }));
    await shown.page.flush();
    expect(timer.getState()).toMatchObject({
      type: "countdown",
      status: "idle",
      targetDurationSec: 2700,
    });
    expect(shown.page.storage.document().sessions).toEqual([
      expect.objectContaining({ type: "countdown", durationSec: 61 }),
    ]);
    expect(screen.queryByRole("group", { name: "Registro de distracciones" })).toBeNull();
  });
});

describe("in the root", () => {
  it("enters with F11, leaves with Escape, and hides its chrome 2200 ms after the last mouse move", async () => {
    page = await startPage({ settings: { focusModeHideAll: true } });
    expect(screen.queryByText(footer)).toBeNull();
    pressKey("F11");
    await page.flush();
    expect(page.shell.fullscreen).toBe(true);
    expect(screen.getByText(footer)).toBeInTheDocument();

    await page.flush(2199);
    expect(screen.getByText(footer)).toBeInTheDocument();
    await page.flush(1);
    expect(screen.queryByText(footer)).toBeNull();
    expect(screen.queryAllByRole("button")).toEqual([]);
    expect(clock()).toHaveTextContent("25:00");

    fireEvent.mouseMove(document.querySelector(".app-shell")!);
    expect(screen.getByRole("button", { name: "Mostrar interfaz" })).toBeInTheDocument();
    await page.flush(2200);
    expect(screen.queryByRole("button", { name: "Mostrar interfaz" })).toBeNull();

    pressKey("Escape");
    await page.flush();
    expect(page.shell.fullscreen).toBe(false);
    expect(screen.queryByText("Enfoque")).toBeNull();
    expect(screen.getByRole("button", { name: /Modo foco/ })).toBeInTheDocument();
  });

  it("keeps the chrome with hide-all off, and its button turns the option on and off, told", async () => {
    page = await startPage({ fullscreen: true });
    await page.flush(5000);
    fireEvent.click(screen.getByRole("button", { name: "Ocultar todo" }));
    await page.flush();
    expect(page.storage.document().settings).toMatchObject({ focusModeHideAll: true });
    expect(screen.getByRole("button", { name: "Mostrar interfaz" })).toBeInTheDocument();
    // The button's words turn over unheard: the choice is told once saved.
    expect(screen.getByRole("status")).toHaveTextContent("Interfaz oculta.");
    fireEvent.click(screen.getByRole("button", { name: "Mostrar interfaz" }));
    await page.flush();
    expect(page.storage.document().settings).toMatchObject({ focusModeHideAll: false });
    expect(screen.getByRole("status")).toHaveTextContent("Interfaz visible.");
    fireEvent.click(screen.getByRole("button", { name: "Salir del modo foco (Esc)" }));
    await page.flush();
    expect(page.shell.fullscreen).toBe(false);
  });
});
