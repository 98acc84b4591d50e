// What the whole page does when a part of it fails, and when its ticks fall
// behind the clock: the rest of the page, the timer above all, goes on.
import { fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { dialogFailedText, retryText, viewFailedText } from "../kit/ViewBoundary";
import {
  endPage,
  mainTimerButton,
  preparePage,
  pressKey,
  START_MS,
  startPage,
  type Page,
} from "./rootTestKit";

let page: Page | undefined;
afterEach(() => {
  endPage(page);
  page = undefined;
  vi.restoreAllMocks();
});

const miniSnapshots = (target: Page) =>
  target.host
    .callsOf("event:emit_to")
    .filter((args) => args.event === "quillmet:mini-snapshot")
    .map((args) => args.payload as Record<string, unknown>);

const lastTitle = (target: Page) => target.host.callsOf("set_window_title").at(-1)?.title;

const tab = (label: string) =>
  within(screen.getByRole("navigation")).getByRole("button", { name: new RegExp(label) });

describe("a pause after ticks that fell behind", () => {
  it("shows the same second in the title, the mini window and the view", async () => {
    page = await startPage();
    fireEvent.click(mainTimerButton(false));
    await page.flush();
    // The clock moves on 2.4 s while no tick runs, as on a hidden page.
    vi.setSystemTime(START_MS + 2400);
    fireEvent.click(mainTimerButton(true));
    await page.flush();

    expect(lastTitle(page)).toBe("⏸ 24:58 - Deep Work | Quillmet");
    expect(miniSnapshots(page).at(-1)).toMatchObject({
      status: "paused",
      elapsedSec: 2,
      remainingSec: 1498,
    });
    expect(screen.getByText("24:58")).toBeInTheDocument();
    expect(page.storage.document().activeTimer).toMatchObject({ accumulatedElapsedSec: 2 });
  });
});

/**
 * React in development reports a caught render error to the window as well;
 * the boundary has it, so the test's output need not repeat it.
 */
function quietWindowErrors(): void {
  const quiet = (event: ErrorEvent) => event.preventDefault();
  window.addEventListener("error", quiet);
  onTestFinished(() => window.removeEventListener("error", quiet));
}

function Broken(): never {
  throw new Error("Lectura imposible de la vista");
}

describe("a part of the page that throws", () => {
  it("shows the message in the view's place while the sidebar and the running timer go on", async () => {
    quietWindowErrors();
    page = await preparePage();
    page.appParts.views.stats = Broken;
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    render(<page.App />);
    await page.flush();
    fireEvent.click(mainTimerButton(false));
    await page.flush(1000);
    const savesBefore = page.storage.saves().length;

    fireEvent.click(tab("Estadísticas"));
    await page.flush();
    const notice = screen.getByRole("alert");
    expect(notice).toHaveTextContent(viewFailedText);
    expect(notice).toHaveTextContent("Lectura imposible de la vista");
    expect(page.storage.saves()).toHaveLength(savesBefore);
    // React's component stack goes to the console with the error itself.
    const logged = errors.mock.calls.find((call) => call.includes(call.find(isBrokenError)));
    expect(logged).toBeDefined();
    expect(String(logged!.at(-1))).toContain("Broken");

    // The timer runs on: the title counts, the key toggles it, the sidebar switches tabs.
    await page.flush(3100);
    expect(page.useTimerStore.getState()).toMatchObject({ status: "running", elapsedSec: 4 });
    pressKey("Space");
    expect(page.useTimerStore.getState().status).toBe("paused");
    expect(lastTitle(page)).toMatch(/^⏸ 24:56 - /);

    // Trying again draws the view again (it fails again here); another tab draws as usual.
    fireEvent.click(screen.getByRole("button", { name: retryText }));
    await page.flush();
    expect(screen.getByRole("alert")).toHaveTextContent(viewFailedText);
    fireEvent.click(tab("Temporizador"));
    await page.flush();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("button", { name: "Modo foco" })).toBeInTheDocument();
  });

  it("shows a dialog's fault over the page with a way to close it", async () => {
    quietWindowErrors();
    page = await preparePage();
    page.appParts.ResetConfirm = ({ isOpen }) => (isOpen ? <Broken /> : null);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    render(<page.App />);
    await page.flush();
    fireEvent.click(mainTimerButton(false));
    await page.flush(1000);

    pressKey("Escape", {}, document.body);
    await page.flush();
    const notice = screen.getByRole("alert");
    expect(notice).toHaveTextContent(dialogFailedText);
    fireEvent.click(within(notice).getByRole("button", { name: "Cerrar" }));
    await page.flush();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(page.useTimerStore.getState().status).toBe("running");
  });
});

function isBrokenError(value: unknown): boolean {
  return value instanceof Error && value.message === "Lectura imposible de la vista";
}
