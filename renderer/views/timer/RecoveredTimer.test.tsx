import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { endPage, preparePage, pressKey, START_MS, type Page } from "../../root/rootTestKit";
import type { ActiveTimer, Session } from "../../model/types";

let page: Page | undefined;
afterEach(() => {
  endPage(page);
  page = undefined;
});

const MINUTE = 60_000;

/** A pomodoro that ran without pause for 20 minutes, its last heartbeat at the end. */
const running: ActiveTimer = {
  type: "pomodoro",
  status: "running",
  startedTimestamp: START_MS - 30 * MINUTE,
  accumulatedElapsedSec: 0,
  targetDurationSec: 1500,
  projectId: "proj-coding",
  taskId: "task_1",
  distractions: [{ at: "2026-12-15T08:40:00.000Z", category: "ruido" }],
  blockerWarnings: 2,
  blockerSessionKey: "0b6f6c55-3f0e-4c1b-9d57-6a3c3b1b8e11",
  presetId: "preset-classic",
  currentCycle: 2,
  note: "Informe trimestral",
  lastHeartbeat: START_MS - 10 * MINUTE,
};

const paused = (seconds: number, changes: Partial<ActiveTimer> = {}): ActiveTimer => ({
  ...running,
  status: "paused",
  startedTimestamp: null,
  accumulatedElapsedSec: seconds,
  ...changes,
});

/** The root with the stored timer in the document, as the program meets it after a restart. */
async function restartWith(timer: ActiveTimer) {
  const prepared = await preparePage();
  page = prepared;
  const stored = prepared.storage.document();
  stored.activeTimer = timer;
  prepared.storage.setDocument(stored);
  prepared.appParts.views.timer = () => <button>Vista del temporizador</button>;
  render(<prepared.App />);
  await prepared.flush();
  return prepared;
}

const dialog = () => screen.queryByRole("dialog", { name: "Sesión previa detectada" });
const button = (name: string) => screen.getByRole("button", { name });
const summary = () => dialog()?.querySelector("dl")?.textContent;

describe("the recovery offer", () => {
  it.each([
    ["a running timer with its stretch up to the last heartbeat", running, "20 minutos (1200s)"],
    ["a short one, rounded down", paused(25), "0 minutos (25s)"],
    ["a paused one, rounded to the nearest minute", paused(90), "2 minutos (90s)"],
  ])("shows %s", async (_what, timer, accumulated) => {
    await restartWith(timer);
    expect(dialog()).toHaveAttribute("aria-modal", "true");
    expect(screen.getByText("La aplicación se cerró con un temporizador en curso."));
    expect(summary()).toContain(`Tiempo acumulado:${accumulated}`);
    expect(summary()).toContain("Proyecto:Desarrollo & Código");
    expect(summary()).toContain("Nota:Informe trimestral");
    expect(button("Reanudar sesión en curso")).toHaveFocus();
  });

  it("offers a paused pomodoro of 90 s stored without its other fields, and resumes it with the defaults", async () => {
    const restarted = await restartWith({
      type: "pomodoro",
      status: "paused",
      accumulatedElapsedSec: 90,
    } as ActiveTimer);
    expect(summary()).toContain("Tiempo acumulado:2 minutos (90s)");
    expect(summary()).toContain("Proyecto:General");
    fireEvent.click(button("Reanudar sesión en curso"));
    await restarted.flush();
    expect(dialog()).toBeNull();
    expect(restarted.useTimerStore.getState()).toMatchObject({
      status: "paused",
      elapsedSec: 90,
      targetDurationSec: 1500,
      currentCycle: 1,
      selectedProjectId: "proj-deepwork",
      selectedPresetId: "preset-classic",
      note: "",
    });
  });

  it("names a deleted project General in the default colour and leaves out an empty note", async () => {
    await restartWith(paused(90, { projectId: "proj_gone", note: "" }));
    expect(summary()).toBe("Proyecto:GeneralTiempo acumulado:2 minutos (90s)");
    // Read out as the offer opens: what the user decides on.
    expect(dialog()).toHaveAccessibleDescription(
      "La aplicación se cerró con un temporizador en curso. Proyecto: General Tiempo acumulado: 2 minutos (90s)",
    );
    const dot = dialog()!.querySelector("dd span");
    expect(dot).toHaveStyle({ backgroundColor: "#8B5CF6" });
  });

  it("keeps the phase in the history, ending now, and stores no timer", async () => {
    const restarted = await restartWith(running);
    fireEvent.click(button("Guardar en historial y reiniciar"));
    await restarted.flush();
    expect(dialog()).toBeNull();
    const sessions = restarted.storage.document().sessions as Session[];
    expect(sessions).toHaveLength(1);
    expect(sessions[0]).toEqual({
      id: expect.stringMatching(/^sess_/),
      projectId: "proj-coding",
      startedAt: new Date(START_MS - 1200_000).toISOString(),
      endedAt: new Date(START_MS).toISOString(),
      durationSec: 1200,
      type: "pomodoro",
      note: "[Recuperada] Informe trimestral",
    });
    expect(restarted.storage.document().activeTimer).toBeNull();
    expect(restarted.useTimerStore.getState().status).toBe("idle");
    expect(restarted.useDataStore.getState().pendingRatingSessionId).toBeNull();
    // One write holds both: a stop between two writes would find the session
    // stored beside the offered timer, offer it again and record it twice.
    const saves = restarted.storage.saves();
    expect(saves).toHaveLength(1);
    expect(saves[0]).toMatchObject({ sessions: [sessions[0]], activeTimer: null });
  });

  it.each([
    [29, null],
    [30, "[Sesión recuperada]"],
  ])("with %i seconds keeps a break as %s", async (seconds, note) => {
    const restarted = await restartWith(paused(seconds, { type: "shortBreak", note: "" }));
    fireEvent.click(button("Guardar en historial y reiniciar"));
    await restarted.flush();
    const sessions = restarted.storage.document().sessions as Session[];
    expect(sessions.map((session) => session.note ?? null)).toEqual(note ? [note] : []);
    if (note) expect(sessions[0]).toMatchObject({ type: "shortBreak", durationSec: 30 });
    expect(restarted.storage.document().activeTimer).toBeNull();
    expect(dialog()).toBeNull();
  });

  it("discards the phase without recording it", async () => {
    const restarted = await restartWith(running);
    fireEvent.click(button("Descartar datos previos"));
    await restarted.flush();
    expect(dialog()).toBeNull();
    expect(restarted.storage.document().sessions).toEqual([]);
    expect(restarted.storage.document().activeTimer).toBeNull();
  });

  it("resumes the phase paused, and stores it so a second quit keeps it", async () => {
    const restarted = await restartWith(running);
    fireEvent.click(button("Reanudar sesión en curso"));
    await restarted.flush();
    expect(dialog()).toBeNull();
    expect(restarted.useTimerStore.getState()).toMatchObject({
      status: "paused",
      elapsedSec: 1200,
      remainingSec: 300,
      selectedProjectId: "proj-coding",
      selectedTaskId: "task_1",
      currentCycle: 2,
      blockerWarnings: 2,
    });
    expect(restarted.host.callsOf("set_window_title").at(-1)).toEqual({
      title: "⏸ 05:00 - Desarrollo & Código | Quillmet",
    });
    expect(restarted.storage.document().activeTimer).toMatchObject({
      status: "paused",
      startedTimestamp: null,
      accumulatedElapsedSec: 1200,
      projectId: "proj-coding",
      taskId: "task_1",
      note: "Informe trimestral",
      blockerSessionKey: running.blockerSessionKey,
      distractions: running.distractions,
      lastHeartbeat: START_MS,
    });
    // No write of null came between the offered timer and the restored one.
    expect(restarted.storage.saves().map((save) => save.activeTimer === null)).not.toContain(true);
    // The focus is not left nowhere once the offer is answered.
    await restarted.flush(100);
    expect(button("Vista del temporizador")).toHaveFocus();

    pressKey("Space", {}, document.body);
    expect(restarted.useTimerStore.getState().status).toBe("running");
    expect(restarted.storage.document().activeTimer).toMatchObject({
      status: "running",
      accumulatedElapsedSec: 1200,
    });
  });
});

describe("while the offer is open", () => {
  it("leaves the page's shortcuts, the global shortcut and the mini window on; the answer still records the offered phase", async () => {
    const restarted = await restartWith(running);
    const timer = () => restarted.useTimerStore.getState();
    // Space on the focused button is the button's.
    expect(pressKey("Space", {}, button("Reanudar sesión en curso")).defaultPrevented).toBe(false);
    expect(timer().status).toBe("idle");

    // A fresh phase takes the offered one's place in the document.
    pressKey("Space", {}, document.body);
    expect(timer()).toMatchObject({ status: "running", type: "pomodoro" });
    expect(restarted.storage.document().activeTimer).toMatchObject({
      status: "running",
      startedTimestamp: START_MS,
      accumulatedElapsedSec: 0,
    });
    pressKey("KeyD", {}, document.body);
    expect(timer().distractions).toHaveLength(1);
    act(() => restarted.host.deliver("quillmet:global-shortcut"));
    expect(timer().status).toBe("paused");
    act(() => restarted.host.deliver("quillmet:mini-action", { type: "toggle" }));
    expect(timer().status).toBe("running");

    // Escape asks to reset the running phase, as on the page.
    pressKey("Escape", {}, button("Reanudar sesión en curso"));
    const question = screen.getByRole("dialog", { name: "¿Reiniciar temporizador?" });
    fireEvent.click(within(question).getByRole("button", { name: "Continuar sesión" }));
    expect(dialog()).toBeInTheDocument();
    expect(button("Reanudar sesión en curso")).toBeDisabled();

    fireEvent.click(button("Guardar en historial y reiniciar"));
    await restarted.flush();
    expect(dialog()).toBeNull();
    expect(restarted.storage.document().sessions).toEqual([
      expect.objectContaining({ durationSec: 1200, note: "[Recuperada] Informe trimestral" }),
    ]);
    // The phase under way stays the stored one.
    expect(timer().status).toBe("running");
    expect(restarted.storage.document().activeTimer).toMatchObject({
      status: "running",
      distractions: [expect.objectContaining({ category: "otra" })],
    });
  });

  it("lets a skip under it store no timer over the offered one, which can still be discarded", async () => {
    const restarted = await restartWith(running);
    pressKey("KeyN", { ctrl: true }, document.body);
    await restarted.flush();
    expect(restarted.useTimerStore.getState()).toMatchObject({
      type: "shortBreak",
      status: "idle",
    });
    expect(restarted.storage.document().activeTimer).toBeNull();
    expect(dialog()).toBeInTheDocument();
    fireEvent.click(button("Descartar datos previos"));
    await restarted.flush();
    expect(dialog()).toBeNull();
    expect(restarted.storage.document().sessions).toEqual([]);
  });

  it("takes the pointer with its backdrop", async () => {
    await restartWith(running);
    const backdrop = dialog()!.parentElement!;
    expect(backdrop).toHaveClass("fixed", "inset-0");
    expect(backdrop).not.toHaveClass("pointer-events-none");
  });

  it("never restores over a phase under way, nor stores null over it when closed", async () => {
    const restarted = await restartWith(running);
    // As if a phase had been started by a path that knows nothing of the offer.
    act(() => restarted.useTimerStore.setState({ status: "running", startedTimestamp: START_MS }));
    expect(button("Reanudar sesión en curso")).toBeDisabled();
    expect(restarted.useTimerStore.getState().recoverTimer(running)).toBe(false);
    fireEvent.click(button("Descartar datos previos"));
    await restarted.flush();
    expect(dialog()).toBeNull();
    expect(restarted.storage.saves()).toEqual([]);
    expect(restarted.useTimerStore.getState().status).toBe("running");
  });
});
