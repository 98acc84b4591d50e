import { act, fireEvent, render, screen } from "@testing-library/react";
import type { ComponentType } from "react";
import { afterEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { viewPreloadDelayMs } from "./App";
import type { FocusModeProps, ResetConfirmProps } from "./appParts";
import { endPage, preparePage, pressKey, startPage, type Page } from "./rootTestKit";
import { TICK_MARGIN_MS } from "../model/timer/clock";

let page: Page | undefined;
afterEach(() => {
  endPage(page);
  page = undefined;
});

const html = () => document.documentElement;
const visibility = () => html().style.visibility;
const storedAppearance = () =>
  JSON.parse(window.localStorage.getItem("quillmet.appearance") ?? "null");

/** Views and dialogs that show which slot they fill and what they were given. */
function installParts(target: Page) {
  const views = target.appParts.views;
  for (const tab of ["timer", "tasks", "calendar", "stats", "settings"] as const) {
    views[tab] = () => <div data-testid="view">{tab}</div>;
  }
  target.appParts.TitleBar = () => <div data-testid="titlebar" />;
  target.appParts.FocusMode = (props: FocusModeProps) => (
    <div
      data-testid="focus-mode"
      data-controls={String(props.controlsVisible)}
      data-hide-all={String(props.hideAll)}
    >
      <button onClick={props.onExit}>salir</button>
      <button onClick={props.onToggleHideAll}>ocultar</button>
    </div>
  );
  target.appParts.ResetConfirm = (props: ResetConfirmProps) =>
    props.isOpen ? (
      <div data-testid="reset-confirm" data-elapsed={props.elapsedSec}>
        <button onClick={props.onConfirm}>confirmar</button>
        <button onClick={props.onCancel}>cancelar</button>
      </div>
    ) : null;
}

async function startWithParts(options: Parameters<typeof startPage>[0] = {}) {
  const prepared = await preparePage(options);
  installParts(prepared);
  page = prepared;
  render(<prepared.App />);
  await prepared.flush();
  return prepared;
}

/** Makes the page's document load wait; the returned call lets it arrive. */
function holdDocumentBack(prepared: Page): () => void {
  let answer!: () => void;
  const stored = prepared.storage.document();
  prepared.host.handle(
    "get_storage_data",
    () =>
      new Promise((resolve) => {
        answer = () =>
          resolve({ success: true, data: stored, isFallback: false, storagePath: "/d" });
      }),
  );
  return () => answer();
}

describe("showing the page", () => {
  it("stays invisible until a slow load has finished, then applies the stored theme", async () => {
    page = await preparePage({ settings: { colorTheme: "lumivale-aero", theme: "light" } });
    const answer = holdDocumentBack(page);
    render(<page.App />);
    await page.flush(10_000);
    expect(visibility()).toBe("hidden");
    expect(html()).not.toHaveAttribute("data-color-theme");

    answer();
    await page.flush();
    expect(visibility()).toBe("visible");
    expect(html()).toHaveAttribute("data-color-theme", "lumivale-aero");
    expect(html().className).toBe("light");
    expect(storedAppearance()).toEqual({ theme: "light", colorTheme: "lumivale-aero" });
    expect(page.host.callsOf("get_storage_data")).toHaveLength(1);
  });

  it("starts no phase from a key pressed before the document has arrived, so none is offered back", async () => {
    page = await preparePage();
    const answer = holdDocumentBack(page);
    render(<page.App />);
    await page.flush(500);
    pressKey("Space");
    await page.flush(1000);
    expect(page.useTimerStore.getState().status).toBe("idle");
    answer();
    await page.flush();
    expect(page.useDataStore.getState().pendingRecoveredTimer).toBeNull();
    expect(page.storage.document().activeTimer).toBeNull();
    pressKey("Space");
    expect(page.useTimerStore.getState().status).toBe("running");
  });

  it("shows a page whose load failed in aurora, in the system's mode, and remembers the defaults", async () => {
    page = await preparePage({ prefersDark: false, settings: { colorTheme: "oled" } });
    window.localStorage.setItem(
      "quillmet.appearance",
      JSON.stringify({ theme: "dark", colorTheme: "oled" }),
    );
    page.storage.refuseCalls("disco no disponible");
    render(<page.App />);
    await page.flush();
    expect(visibility()).toBe("visible");
    expect(html()).toHaveAttribute("data-color-theme", "aurora");
    expect(html().className).toBe("light");
    expect(storedAppearance()).toEqual({ theme: "system", colorTheme: "aurora" });
    expect(page.useDataStore.getState().error).toBe("disco no disponible");
  });

  it("forces dark for OLED whatever the mode says", async () => {
    page = await startPage({
      settings: { colorTheme: "oled", theme: "light" },
      prefersDark: false,
    });
    expect(html().className).toBe("dark");
    expect(html()).toHaveAttribute("data-color-theme", "oled");
    expect(html().style.getPropertyValue("--background")).toBe("#000000");
  });

  it.each([
    ["light", true, "light", "#17213B"],
    ["dark", false, "dark", "rgba(255,255,255,.95)"],
    ["system", true, "dark", "rgba(255,255,255,.95)"],
    ["system", false, "light", "#17213B"],
  ])("mode %s with the system dark %s shows %s", async (theme, prefersDark, mode, text) => {
    page = await startPage({ settings: { theme: theme as "light" }, prefersDark });
    expect(html().className).toBe(mode);
    expect(html().style.getPropertyValue("--text-primary")).toBe(text);
  });

  it("applies and remembers aurora for a colour theme it does not know", async () => {
    page = await startPage({ settings: { colorTheme: "lumivale-aero" } });
    const { settings } = page.useDataStore.getState();
    act(() => {
      page!.useDataStore.setState({ settings: { ...settings, colorTheme: "neon" as "oled" } });
    });
    expect(html()).toHaveAttribute("data-color-theme", "aurora");
    expect(storedAppearance()).toEqual({ theme: "system", colorTheme: "aurora" });
  });

  it("follows a change of the settings at once", async () => {
    page = await startPage();
    await act(() => page!.useDataStore.getState().updateSettings({ colorTheme: "oled" }));
    expect(html()).toHaveAttribute("data-color-theme", "oled");
    await act(() =>
      page!.useDataStore.getState().updateSettings({ colorTheme: "aurora", theme: "light" }),
    );
    expect(html().className).toBe("light");
    expect(html().style.getPropertyValue("--text-primary")).toBe("#17213B");
  });
});

describe("the layout", () => {
  it("holds the shell classes, the sidebar and only the active tab's view", async () => {
    await startWithParts();
    const shell = document.querySelector(".app-shell");
    expect(shell).toHaveClass("relative", "w-full", "h-full", "flex-col", "select-none");
    expect(shell?.firstElementChild).toHaveClass("mesh-background");
    expect(screen.getByTestId("titlebar")).toBeInTheDocument();
    expect(screen.getAllByTestId("view").map((view) => view.textContent)).toEqual(["timer"]);
    fireEvent.click(screen.getByRole("button", { name: /Tareas/ }));
    expect(screen.getAllByTestId("view").map((view) => view.textContent)).toEqual(["tasks"]);
  });

  it("keeps the view in place until the next tab's view has loaded, from a click or a key", async () => {
    const started = await startWithParts();
    const arrivals: Array<() => void> = [];
    for (const tab of ["tasks", "stats"] as const) {
      started.appParts.views[tab] = started.lazyView(
        () =>
          new Promise<ComponentType>((resolve) => {
            arrivals.push(() => resolve(() => <div data-testid="view">{tab}</div>));
          }),
      ).View;
    }
    // A view that suspends outside a transition is hidden, not removed.
    const shown = () =>
      screen
        .queryAllByTestId("view")
        .filter((view) => view.style.display !== "none")
        .map((view) => view.textContent);

    fireEvent.click(screen.getByRole("button", { name: /Tareas/ }));
    await started.flush();
    expect(shown()).toEqual(["timer"]);
    await act(async () => arrivals[0]());
    expect(shown()).toEqual(["tasks"]);

    pressKey("Digit3", { ctrl: true });
    await started.flush();
    expect(shown()).toEqual(["tasks"]);
    await act(async () => arrivals[1]());
    expect(shown()).toEqual(["stats"]);
  });

  it("fetches the other tabs' views once, a moment after the document is in", async () => {
    const started = await startWithParts();
    const preload = vi.mocked(started.appParts.preloadViews!);
    await started.flush(viewPreloadDelayMs - 1);
    expect(preload).not.toHaveBeenCalled();
    await started.flush(1);
    expect(preload).toHaveBeenCalledTimes(1);
    await started.flush(60_000);
    expect(preload).toHaveBeenCalledTimes(1);
  });

  it("renders an empty main region for a tab whose view does not exist", async () => {
    page = await preparePage();
    delete page.appParts.views.timer;
    render(<page.App />);
    await page.flush();
    expect(document.querySelector("main")).toBeEmptyDOMElement();
    expect(document.querySelector(".app-shell aside")).toBeInTheDocument();
  });
});

describe("keyboard shortcuts", () => {
  it("types Space and Escape in a text field and acts on them elsewhere", async () => {
    const started = await startWithParts();
    document.body.insertAdjacentHTML("beforeend", '<input id="note" />');
    const field = document.getElementById("note")!;
    field.focus();
    expect(pressKey("Space").defaultPrevented).toBe(false);
    expect(pressKey("Escape").defaultPrevented).toBe(false);
    expect(started.useTimerStore.getState().status).toBe("idle");

    field.blur();
    expect(pressKey("Space").defaultPrevented).toBe(true);
    expect(started.useTimerStore.getState().status).toBe("running");
    pressKey("Space");
    expect(started.useTimerStore.getState().status).toBe("paused");
    pressKey("Space", { ctrl: true });
    expect(started.useTimerStore.getState().status).toBe("running");
    field.remove();
  });

  it("opens the reset question only while a timer runs or is paused; 59 s record nothing", async () => {
    const started = await startWithParts();
    expect(pressKey("Escape").defaultPrevented).toBe(true);
    expect(screen.queryByTestId("reset-confirm")).toBeNull();

    pressKey("Space");
    await started.flush(59_000 + TICK_MARGIN_MS);
    pressKey("Escape");
    expect(screen.getByTestId("reset-confirm")).toHaveAttribute("data-elapsed", "59");
    fireEvent.click(screen.getByText("cancelar"));
    expect(screen.queryByTestId("reset-confirm")).toBeNull();
    expect(started.useTimerStore.getState().status).toBe("running");

    pressKey("Space");
    pressKey("Escape");
    fireEvent.click(screen.getByText("confirmar"));
    await started.flush();
    expect(screen.queryByTestId("reset-confirm")).toBeNull();
    expect(started.useTimerStore.getState().status).toBe("idle");
    expect(started.useDataStore.getState().sessions).toEqual([]);
    expect(started.storage.document().activeTimer).toBeNull();
  });

  it("switches tabs with Ctrl and a digit or the comma", async () => {
    await startWithParts();
    const shown = () => screen.getByTestId("view").textContent;
    pressKey("Digit2", { ctrl: true });
    expect(shown()).toBe("calendar");
    pressKey("Digit3", { ctrl: true });
    expect(shown()).toBe("stats");
    pressKey("Digit4", { ctrl: true });
    expect(shown()).toBe("settings");
    pressKey("Digit1", { ctrl: true });
    pressKey("Comma", { ctrl: true });
    expect(shown()).toBe("settings");
    pressKey("Digit1", { meta: true });
    expect(shown()).toBe("settings");
  });

  it("records a distraction for D and Shift+D only, while a work phase runs", async () => {
    const started = await startWithParts();
    pressKey("KeyD");
    expect(started.useTimerStore.getState().distractions).toEqual([]);
    pressKey("Space");
    for (const held of [{ ctrl: true }, { alt: true }, { meta: true }]) pressKey("KeyD", held);
    expect(started.useTimerStore.getState().distractions).toEqual([]);
    pressKey("KeyD", { shift: true });
    pressKey("KeyD");
    expect(started.useTimerStore.getState().distractions.map((d) => d.category)).toEqual([
      "otra",
      "otra",
    ]);
  });

  it("skips the phase with Ctrl+N and switches mini mode on with Ctrl+M", async () => {
    const started = await startWithParts();
    pressKey("Space");
    pressKey("KeyN", { ctrl: true, shift: true });
    expect(started.useTimerStore.getState()).toMatchObject({ type: "shortBreak", status: "idle" });
    pressKey("KeyM", { ctrl: true });
    await started.flush();
    expect(started.host.callsOf("toggle_mini_mode")).toEqual([{ enabled: true }]);
  });

  it("switches full screen with F11 even in a text field, and leaves it with Escape", async () => {
    const started = await startWithParts();
    document.body.insertAdjacentHTML("beforeend", '<textarea id="nota"></textarea>');
    const field = document.getElementById("nota")!;
    field.focus();
    expect(pressKey("F11").defaultPrevented).toBe(true);
    await started.flush();
    expect(started.shell.fullscreen).toBe(true);
    expect(screen.getByTestId("focus-mode")).toBeInTheDocument();
    expect(document.querySelector(".mesh-background")).toBeNull();

    pressKey("Escape");
    await started.flush();
    expect(started.shell.fullscreen).toBe(false);
    expect(screen.getByTestId("view")).toHaveTextContent("timer");
    field.remove();
  });

  it.each([
    [false, "F11", "No se pudo cambiar el modo foco:"],
    [true, "Escape", "No se pudo salir del modo foco:"],
  ])("in full screen %s, a failed %s is written to the console", async (fullscreen, code, text) => {
    const started = await startWithParts({ fullscreen });
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    started.host.handle("window:set_fullscreen", () => {
      throw "sin gestor de ventanas";
    });
    pressKey(code);
    await started.flush();
    expect(errors).toHaveBeenCalledWith(text, "sin gestor de ventanas");
    expect(screen.queryByTestId("focus-mode") !== null).toBe(fullscreen);
  });
});

describe("the focus mode", () => {
  it("opens in the focus mode when the window already is in full screen", async () => {
    await startWithParts({ fullscreen: true });
    expect(screen.getByTestId("focus-mode")).toBeInTheDocument();
    expect(screen.getByTestId("titlebar")).toBeInTheDocument();
  });

  it("hides the controls 2200 ms after the last mouse move while hide-all is on", async () => {
    const started = await startWithParts({
      fullscreen: true,
      settings: { focusModeHideAll: true },
    });
    const controls = () => screen.getByTestId("focus-mode").dataset.controls;
    expect(screen.queryByTestId("titlebar")).toBeNull();
    expect(document.querySelector(".app-shell aside")).toBeNull();
    expect(controls()).toBe("true");
    await started.flush(2199);
    expect(controls()).toBe("true");
    await started.flush(1);
    expect(controls()).toBe("false");

    const shell = document.querySelector(".app-shell")!;
    fireEvent.mouseMove(shell, { screenX: 400, screenY: 300 });
    expect(controls()).toBe("true");
    await started.flush(2000);
    fireEvent.mouseMove(shell, { screenX: 401, screenY: 300 });
    await started.flush(2000);
    expect(controls()).toBe("true");
    await started.flush(200);
    expect(controls()).toBe("false");
    // A move to where the pointer already is (the engine made to look again
    // under a resting pointer as the controls vanish) is no move.
    fireEvent.mouseMove(shell, { screenX: 401, screenY: 300 });
    expect(controls()).toBe("false");
    fireEvent.mouseMove(shell, { screenX: 401, screenY: 301 });
    expect(controls()).toBe("true");
  });

  it("never hides the controls with hide-all off, and saves the option from the focus mode", async () => {
    const started = await startWithParts({ fullscreen: true });
    await started.flush(10_000);
    expect(screen.getByTestId("focus-mode").dataset.controls).toBe("true");
    fireEvent.click(screen.getByText("ocultar"));
    await started.flush();
    expect(started.storage.document().settings).toMatchObject({ focusModeHideAll: true });
    expect(screen.getByTestId("focus-mode").dataset.hideAll).toBe("true");
    expect(screen.queryByTestId("titlebar")).toBeNull();
  });

  it("leaves full screen from the focus mode's exit button", async () => {
    const started = await startWithParts({ fullscreen: true });
    fireEvent.click(screen.getByText("salir"));
    await started.flush();
    expect(started.host.callsOf("window:set_fullscreen")).toEqual([{ fullscreen: false }]);
    expect(screen.queryByTestId("focus-mode")).toBeNull();
  });
});

describe("the timer's clock and the windows", () => {
  it("writes the idle title once as the page starts, over what a page before left", async () => {
    page = await startPage();
    expect(page.host.callsOf("set_window_title")).toEqual([{ title: "Quillmet" }]);
  });

  it("ticks once a second, just after each whole second of the running phase, only while it runs", async () => {
    page = await startPage();
    const tick = vi.fn();
    act(() => page!.useTimerStore.setState({ tick }));
    await page.flush(1300);
    expect(tick).not.toHaveBeenCalled();
    // Started 300 ms into a second of the wall clock: the ticks follow the
    // phase's own seconds, not the wall clock's.
    act(() => page!.useTimerStore.getState().start());
    await page.flush(999);
    expect(tick).not.toHaveBeenCalled();
    await page.flush(TICK_MARGIN_MS + 1);
    expect(tick).toHaveBeenCalledTimes(1);
    await page.flush(2000);
    expect(tick).toHaveBeenCalledTimes(3);
    act(() => page!.useTimerStore.getState().pause());
    await page.flush(5000);
    expect(tick).toHaveBeenCalledTimes(3);
  });

  it("ticks a hidden page only at heartbeat marks, and once a second again when shown", async () => {
    const showPage = (state: "hidden" | "visible") => {
      Object.defineProperty(document, "visibilityState", { configurable: true, value: state });
      act(() => {
        document.dispatchEvent(new Event("visibilitychange"));
      });
    };
    onTestFinished(() => {
      Reflect.deleteProperty(document, "visibilityState");
    });
    page = await startPage();
    const tick = vi.fn();
    act(() => page!.useTimerStore.setState({ tick }));
    showPage("hidden");
    act(() => page!.useTimerStore.getState().start());
    await page.flush(5000 + TICK_MARGIN_MS - 1);
    expect(tick).not.toHaveBeenCalled();
    await page.flush(1);
    expect(tick).toHaveBeenCalledTimes(1);
    await page.flush(5000);
    expect(tick).toHaveBeenCalledTimes(2);
    // Shown 2.5 s after the second mark: every whole second from then on
    // (the page's own catch-up tick on showing is the engine's, not this loop's).
    await page.flush(2500);
    showPage("visible");
    const shownAt = tick.mock.calls.length;
    await page.flush(500);
    expect(tick.mock.calls.length - shownAt).toBe(1);
    await page.flush(3000);
    expect(tick.mock.calls.length - shownAt).toBe(4);
  });

  it("draws only the clock again as it runs: the root and the active view stay as they are", async () => {
    const started = await startWithParts();
    const renders = vi.fn();
    started.appParts.views.timer = () => {
      renders();
      return <div data-testid="view">timer</div>;
    };
    // Shown again, so that the counting view is the one drawn.
    fireEvent.click(screen.getByText("Tareas"));
    fireEvent.click(screen.getByText("Temporizador"));
    await started.flush();
    const before = renders.mock.calls.length;
    pressKey("Space");
    await started.flush(TICK_MARGIN_MS);
    // Second by second, so that each tick is drawn on its own.
    for (let second = 0; second < 30; second++) await started.flush(1000);
    expect(started.useTimerStore.getState().elapsedSec).toBe(30);
    // Starting changes the status once; thirty seconds of ticks change nothing above the clock.
    expect(renders.mock.calls.length - before).toBeLessThanOrEqual(1);
  });

  it("brings a running timer up to date as soon as the page is shown again", async () => {
    page = await startPage();
    act(() => page!.useTimerStore.getState().start());
    // The machine slept: the clock moved on without any tick.
    vi.setSystemTime(Date.now() + 90_000);
    expect(page.useTimerStore.getState().elapsedSec).toBe(0);
    Object.defineProperty(document, "visibilityState", { configurable: true, value: "visible" });
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(page.useTimerStore.getState().elapsedSec).toBe(90);
  });

  it("leaves mini mode each time a session waits for its rating", async () => {
    page = await startPage();
    act(() => page!.useDataStore.getState().setPendingRatingSession("sess_1"));
    await page.flush();
    act(() => page!.useDataStore.getState().setPendingRatingSession(null));
    act(() => page!.useDataStore.getState().setPendingRatingSession("sess_2"));
    await page.flush();
    expect(page.host.callsOf("toggle_mini_mode")).toEqual([{ enabled: false }, { enabled: false }]);
  });

  it("removes its listeners when unmounted", async () => {
    const started = await startPage();
    page = started;
    act(() => started.useTimerStore.getState().start());
    started.view.unmount();
    await started.flush();
    pressKey("Space");
    expect(started.useTimerStore.getState().status).toBe("running");
    expect([...started.host.listening]).toEqual([]);
  });
});
