// The whole page used from the keyboard alone: Space presses the focused
// control, the focus is never left on the body, the focus mode's hidden
// controls come back by a key, and what changes out of sight is told in the
// page's live region.
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  endPage,
  mainTimerButton,
  preparePage,
  pressKey,
  startPage,
  type Page,
} from "./rootTestKit";
import { hideControlsDelayMs } from "./useHideControls";

let page: Page | undefined;
afterEach(() => {
  endPage(page);
  page = undefined;
});

const liveRegion = () => screen.getByRole("status");
const status = () => page!.useTimerStore.getState().status;

describe("Space", () => {
  it("presses a focused button and leaves the timer alone; elsewhere it still toggles the timer", async () => {
    page = await startPage();
    const pomodoro = screen.getByRole("button", { name: "Pomodoro" });
    pomodoro.focus();
    const onButton = pressKey("Space");
    expect(onButton.defaultPrevented).toBe(false);
    expect(status()).toBe("idle");

    const main = document.querySelector("main")!;
    main.tabIndex = -1;
    main.focus();
    expect(pressKey("Space").defaultPrevented).toBe(true);
    expect(status()).toBe("running");
  });
});

describe("the live region", () => {
  it("tells start, pause, resume and a phase's end with what comes next, never the clock", async () => {
    page = await startPage();
    expect(liveRegion()).toHaveTextContent("");
    pressKey("Space");
    await page.flush();
    expect(liveRegion()).toHaveTextContent("Enfoque iniciado.");
    await page.flush(3_000);
    expect(liveRegion()).toHaveTextContent("Enfoque iniciado.");
    pressKey("Space");
    await page.flush();
    expect(liveRegion()).toHaveTextContent("Enfoque en pausa.");
    expect(mainTimerButton(false).closest("[title]")).toHaveAttribute("title", "Iniciar (Espacio)");
    pressKey("Space");
    await page.flush();
    expect(liveRegion()).toHaveTextContent("Enfoque reanudado.");
    pressKey("KeyN", { ctrl: true });
    await page.flush();
    expect(liveRegion()).toHaveTextContent("Enfoque terminado. Siguiente: descanso corto.");
  });

  it("tells the timer's steps nothing while the window is hidden: the mini window tells them", async () => {
    page = await startPage();
    const visibility = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    page.useTimerStore.getState().start();
    await page.flush();
    page.useTimerStore.getState().recordDistraction("otra");
    await page.flush();
    expect(liveRegion()).toHaveTextContent("");
    visibility.mockReturnValue("visible");
    page.useTimerStore.getState().pause();
    await page.flush();
    expect(liveRegion()).toHaveTextContent("Enfoque en pausa.");
  });

  it("tells a reset apart from the end of a stopwatch", async () => {
    page = await startPage();
    pressKey("Space");
    await page.flush();
    pressKey("Escape");
    await page.flush();
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Reiniciar" }));
    await page.flush();
    expect(status()).toBe("idle");
    expect(liveRegion()).toHaveTextContent("Temporizador reiniciado.");
    // Where Space starts the next phase, not on a mode whose press would end one.
    const main = mainTimerButton(false);
    expect(main).toHaveFocus();

    fireEvent.click(screen.getByRole("button", { name: "Cronómetro" }));
    fireEvent.click(main);
    await page.flush();
    expect(liveRegion()).toHaveTextContent("Cronómetro iniciado.");
    pressKey("KeyN", { ctrl: true });
    await page.flush();
    expect(status()).toBe("idle");
    expect(liveRegion()).toHaveTextContent("Cronómetro detenido.");
  });

  it("tells a distraction noted and a save that failed", async () => {
    page = await startPage();
    pressKey("Space");
    await page.flush();
    pressKey("KeyD");
    await page.flush();
    expect(liveRegion()).toHaveTextContent("Distracción anotada: 1 en esta sesión.");
    page.storage.answerFailure("No queda espacio en el disco.");
    pressKey("Space");
    await page.flush(100);
    expect(liveRegion()).toHaveTextContent("No queda espacio en el disco.");
  });

  it("is laid anew, empty, when a modal dialog closes, and tells what follows", async () => {
    page = await startPage();
    pressKey("Space");
    await page.flush();
    const before = liveRegion();
    expect(before).toHaveTextContent("Enfoque iniciado.");
    pressKey("Escape");
    await page.flush();
    fireEvent.click(
      within(screen.getByRole("dialog")).getByRole("button", { name: "Continuar sesión" }),
    );
    await page.flush();
    expect(screen.queryByRole("dialog")).toBeNull();
    // A node of its own, which the engine tells the bus of with its messages.
    expect(liveRegion()).not.toBe(before);
    expect(liveRegion()).toHaveTextContent("");
    pressKey("Space");
    await page.flush();
    expect(liveRegion()).toHaveTextContent("Enfoque en pausa.");
  });
});

describe("the focus", () => {
  it("goes to the new tab's first control when Ctrl+2 takes away the control that had it, and to the timer's pause on Ctrl+1", async () => {
    page = await startPage({ loadAllViews: true });
    screen.getByRole("button", { name: "Pomodoro" }).focus();
    pressKey("Digit2", { ctrl: true });
    // The view is drawn in a transition, and the focus looked at a moment later.
    await page.flush(100);
    await page.flush(100);
    const main = document.querySelector("main")!;
    expect(within(main).getByRole("button", { name: /Anterior/ })).toHaveFocus();

    // Back on the timer the focus is where Space pauses: the current mode,
    // its first control, would throw the running phase away.
    page.useTimerStore.getState().start();
    pressKey("Digit1", { ctrl: true });
    await page.flush(100);
    await page.flush(100);
    expect(mainTimerButton(true)).toHaveFocus();
  });

  it("goes back to the theme button once a theme is chosen in its list", async () => {
    page = await startPage();
    const picker = screen.getByRole("button", { name: /^Tema de color/ });
    fireEvent.click(picker);
    const oled = screen.getByRole("button", { name: "OLED" });
    oled.focus();
    fireEvent.click(oled);
    await page.flush(100);
    expect(screen.queryByRole("button", { name: "OLED" })).toBeNull();
    expect(screen.getByRole("button", { name: /^Tema de color/ })).toHaveFocus();
  });

  it("comes back to a control that was disabled while it worked", async () => {
    page = await startPage();
    const button = screen.getByRole("button", { name: "Pomodoro" });
    button.focus();
    act(() => {
      button.blur();
      button.setAttribute("disabled", "");
    });
    await page.flush(100);
    expect(document.body).toHaveFocus();
    act(() => button.removeAttribute("disabled"));
    await page.flush(100);
    expect(button).toHaveFocus();
  });

  it.each([
    ["reloaded (after an import)", "reload", true],
    ["opened afresh", "navigate", false],
  ])("goes to the timer's start on a page %s only after a reload", async (_how, type, lands) => {
    const prepared = await preparePage();
    vi.spyOn(performance, "getEntriesByType").mockReturnValue([
      { type } as unknown as PerformanceEntry,
    ]);
    page = prepared;
    render(<prepared.App />);
    await prepared.flush(100);
    const start = mainTimerButton(false);
    if (lands) expect(start).toHaveFocus();
    else expect(document.body).toHaveFocus();
  });

  it("stays on the body after a click on the page's background", async () => {
    page = await startPage();
    const button = screen.getByRole("button", { name: "Pomodoro" });
    button.focus();
    fireEvent.pointerDown(document.querySelector("main")!);
    act(() => button.blur());
    await page.flush(2_000);
    expect(document.body).toHaveFocus();
  });
});

describe("the focus mode with everything hidden", () => {
  it("brings the controls back by any key with the focus on the first, and Escape returns the focus", async () => {
    page = await startPage({ settings: { focusModeHideAll: true } });
    const opener = screen.getByRole("button", { name: "Modo foco" });
    opener.focus();
    fireEvent.click(opener);
    await page.flush();
    const region = screen.getByRole("region", { name: "Modo foco" });
    expect(within(region).getByRole("button", { name: /Mostrar interfaz/ })).toHaveFocus();

    await page.flush(hideControlsDelayMs + 100);
    expect(within(region).queryAllByRole("button")).toHaveLength(0);
    expect(region).toHaveFocus();

    // The key only brings the controls back: Space does not start the timer.
    pressKey("Space");
    await page.flush();
    expect(status()).toBe("idle");
    expect(within(region).getByRole("button", { name: /Mostrar interfaz/ })).toHaveFocus();

    pressKey("Escape");
    await page.flush(100);
    expect(screen.queryByRole("region", { name: "Modo foco" })).toBeNull();
    expect(screen.getByRole("button", { name: "Modo foco" })).toHaveFocus();
  });
});
