import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MiniSnapshot } from "../../model/messages";
import { installFakeHost, type FakeHost } from "../../test/fakeHost";
import { TICK_MARGIN_MS } from "../../model/timer/clock";
import { timerToggleName } from "../../model/timer/timerToggle";
import { MiniWindowApp } from "./MiniWindowApp";

const NOW = Date.UTC(2026, 11, 15, 9, 0, 0);

let host: FakeHost;

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  const root = document.documentElement;
  root.className = "dark";
  root.removeAttribute("style");
  root.removeAttribute("data-color-theme");
  root.style.visibility = "hidden";
  host = installFakeHost({ label: "mini" });
  for (const command of ["minimize_window", "close_window", "start_window_dragging"]) {
    host.handle(command, () => null);
  }
  host.handle("toggle_mini_mode", (args) => args.enabled);
});

afterEach(() => {
  host.uninstall();
  delete window.__QUILLMET_SCREEN_COMPOSITED__;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function snapshot(fields: Partial<MiniSnapshot> = {}): MiniSnapshot {
  return {
    type: "pomodoro",
    status: "running",
    elapsedSec: 100,
    remainingSec: 1400,
    targetDurationSec: 1500,
    progress: 100 / 1500,
    projectName: "Deep Work",
    projectColor: "#22C55E",
    distractionCount: 2,
    theme: "dark",
    colorTheme: "aurora",
    mode: "dark",
    updatedAt: Date.now(),
    ...fields,
  };
}

const flush = (ms = 0) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

async function openMini() {
  const view = render(<MiniWindowApp />);
  await flush();
  return view;
}

async function receive(fields: Partial<MiniSnapshot> = {}) {
  act(() => host.deliver("quillmet:mini-snapshot", snapshot(fields)));
  await flush();
}

const emitted = (event: string) =>
  host.callsOf("event:emit_to").filter((args) => args.event === event);
const requests = () => emitted("quillmet:mini-request");
// The card's own notice; the window's live region sits beside the card.
const card = () => within(screen.getByRole("region", { name: "Quillmet mini" }));
const toggle = (pressed: boolean) => screen.getByRole("button", { name: timerToggleName, pressed });
const actions = () => emitted("quillmet:mini-action").map((args) => args.payload);

describe("connecting to the main window", () => {
  it("shows the connecting notice, asks every 500 ms, and the first snapshot replaces it", async () => {
    const view = await openMini();
    const root = document.documentElement;
    expect(root.classList.contains("mini-window")).toBe(true);
    expect(root.style.visibility).toBe("visible");
    expect(screen.getByRole("timer")).toHaveTextContent("--:--");
    expect(card().getByRole("status")).toHaveTextContent("Conectando con Quillmet…");
    expect(requests()).toEqual([{ target: "main", event: "quillmet:mini-request", payload: null }]);

    await flush(1000);
    expect(requests()).toHaveLength(3);

    await receive({ elapsedSec: 100, updatedAt: Date.now() - 2600 });
    expect(screen.getByRole("timer")).toHaveTextContent("23:18");
    expect(card().queryByRole("status")).toBeNull();
    await flush(2000);
    expect(requests()).toHaveLength(3);

    view.unmount();
    expect(root.classList.contains("mini-window")).toBe(false);
    expect(host.listening.size).toBe(0);
  });

  it("reports silence after five seconds, goes on asking, and a late snapshot clears it", async () => {
    await openMini();
    await flush(4999);
    expect(card().getByRole("status")).toHaveTextContent("Conectando con Quillmet…");
    await flush(1);
    expect(card().getByRole("status")).toHaveTextContent(
      "No se pudo conectar con el temporizador principal.",
    );
    const asked = requests().length;
    await flush(1000);
    expect(requests().length).toBe(asked + 2);

    await receive();
    expect(card().queryByRole("status")).toBeNull();
    expect(screen.getByRole("timer")).toHaveTextContent("23:20");
  });

  it("shows the message of a request that fails", async () => {
    host.handle("event:emit_to", () => {
      throw "El anfitrión no responde";
    });
    await openMini();
    expect(card().getByRole("status")).toHaveTextContent("El anfitrión no responde");
  });

  it("keeps counting a running clock between snapshots and freezes a paused one", async () => {
    await openMini();
    await receive();
    await flush(3000 + TICK_MARGIN_MS);
    expect(screen.getByRole("timer")).toHaveTextContent("23:17");
    await receive({ status: "paused", elapsedSec: 103, updatedAt: Date.now() });
    await flush(60_000);
    expect(screen.getByRole("timer")).toHaveTextContent("23:17");
  });
});

describe("waking up", () => {
  const setVisibility = (value: DocumentVisibilityState) => {
    Object.defineProperty(document, "visibilityState", { configurable: true, value });
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
  };
  afterEach(() => {
    Reflect.deleteProperty(document, "visibilityState");
  });

  it("keeps no timer while hidden or while the clock stands, and is up to date when shown", async () => {
    await openMini();
    await receive({ status: "paused" });
    // Past the connection's own five-second watch.
    await flush(5000);
    expect(vi.getTimerCount()).toBe(0);

    await receive();
    expect(vi.getTimerCount()).toBe(1);
    setVisibility("hidden");
    expect(vi.getTimerCount()).toBe(0);
    await flush(90_000);
    setVisibility("visible");
    await flush();
    expect(screen.getByRole("timer")).toHaveTextContent("21:50");
    // Past the repaint that follows a window shown again.
    await flush(200);
    expect(vi.getTimerCount()).toBe(1);
  });
});

describe("appearance", () => {
  it.each([
    { colorTheme: "lumivale-aero", mode: "light", theme: "lumivale-aero", modeClass: "light" },
    { colorTheme: "oled", mode: "light", theme: "oled", modeClass: "dark" },
    { colorTheme: "retro", mode: "dark", theme: "aurora", modeClass: "dark" },
    { colorTheme: "aurora", mode: "light", theme: "aurora", modeClass: "light" },
  ] as const)(
    "$colorTheme in $mode is shown as $theme $modeClass",
    async ({ colorTheme, mode, theme, modeClass }) => {
      await openMini();
      await receive({ colorTheme, mode });
      const root = document.documentElement;
      expect(root.getAttribute("data-color-theme")).toBe(theme);
      expect(root.classList.contains(modeClass)).toBe(true);
      expect(root.classList.contains(modeClass === "dark" ? "light" : "dark")).toBe(false);
    },
  );

  it("follows a change of theme in a later snapshot", async () => {
    await openMini();
    await receive({ colorTheme: "aurora", mode: "dark" });
    await receive({ colorTheme: "oled", mode: "dark" });
    expect(document.documentElement.getAttribute("data-color-theme")).toBe("oled");
  });

  it.each([
    { composited: true, plain: false },
    { composited: false, plain: true },
    { composited: undefined, plain: true },
  ])(
    "a desktop that composites: $composited, plain card: $plain",
    async ({ composited, plain }) => {
      if (composited !== undefined) window.__QUILLMET_SCREEN_COMPOSITED__ = composited;
      await openMini();
      expect(document.documentElement.classList.contains("mini-window-plain")).toBe(plain);
      act(() => host.deliver("window:compositing-changed", plain));
      expect(document.documentElement.classList.contains("mini-window-plain")).toBe(!plain);
    },
  );
});

it("takes a compositor that started while the page was loading, before it listened", async () => {
  window.__QUILLMET_SCREEN_COMPOSITED__ = false;
  host.handle("event:listen", (args) => {
    host.listening.add(String(args.event));
    // The host updates the page's value; no event, since nobody listened yet.
    if (args.event === "window:compositing-changed") window.__QUILLMET_SCREEN_COMPOSITED__ = true;
    return null;
  });
  await openMini();
  expect(document.documentElement.classList.contains("mini-window-plain")).toBe(false);
});

describe("showing the window again", () => {
  it("changes the whole page for a moment so all of it is drawn again", async () => {
    const view = await openMini();
    const classes = document.documentElement.classList;
    let visibility: DocumentVisibilityState = "hidden";
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
    act(() => document.dispatchEvent(new Event("visibilitychange")));
    await flush(1000);
    expect(classes.contains("mini-window-repaint")).toBe(false);

    visibility = "visible";
    act(() => document.dispatchEvent(new Event("visibilitychange")));
    await flush(149);
    expect(classes.contains("mini-window-repaint")).toBe(false);
    await flush(1);
    expect(classes.contains("mini-window-repaint")).toBe(true);
    await flush(100);
    expect(classes.contains("mini-window-repaint")).toBe(false);

    act(() => window.dispatchEvent(new Event("focus")));
    await flush(150);
    expect(classes.contains("mini-window-repaint")).toBe(true);
    view.unmount();
    expect(classes.contains("mini-window-repaint")).toBe(false);
  });
});

describe("the card's controls", () => {
  it("sends toggle, skip and distractions to the main window", async () => {
    await openMini();
    await receive();
    expect(screen.getByText("Deep Work")).toBeInTheDocument();
    fireEvent.click(toggle(true));
    fireEvent.click(screen.getByRole("button", { name: "Saltar fase" }));
    fireEvent.click(screen.getByTitle("Registrar distracción"));
    const categories = screen.getByRole("combobox", { name: "Categoría de distracción" });
    fireEvent.change(categories, { target: { value: "" } });
    fireEvent.change(categories, { target: { value: "móvil" } });
    await flush();
    expect(actions()).toEqual([
      { type: "toggle" },
      { type: "skip" },
      { type: "distraction", category: "otra" },
      { type: "distraction", category: "móvil" },
    ]);
    expect(categories).toHaveDisplayValue("Categoría…");
    expect(screen.getByTitle("Registrar distracción")).toHaveTextContent("Distracción 2");
  });

  it.each([
    ["the window takes the keyboard", () => window.dispatchEvent(new FocusEvent("focus"))],
    ["the page is shown", () => document.dispatchEvent(new Event("visibilitychange"))],
  ])(
    "gives the keyboard to its first control when %s with the focus nowhere",
    async (_when, shown) => {
      await openMini();
      await receive({ status: "running" });
      expect(document.body).toHaveFocus();
      act(shown);
      expect(screen.getByRole("button", { name: "Minimizar Quillmet" })).toHaveFocus();
      // A control the user already chose keeps the focus.
      const pause = toggle(true);
      pause.focus();
      act(shown);
      expect(pause).toHaveFocus();
    },
  );

  it("leaves the focus alone while the page is hidden", async () => {
    await openMini();
    vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    act(() => document.dispatchEvent(new Event("visibilitychange")));
    expect(document.body).toHaveFocus();
  });

  it("offers play and skip before any snapshot, and the play button follows the status", async () => {
    await openMini();
    fireEvent.click(toggle(false));
    expect(screen.getByRole("button", { name: "Saltar fase" })).toBeInTheDocument();
    expect(screen.queryByRole("combobox")).toBeNull();
    await receive({ status: "running" });
    expect(toggle(true).closest("[title]")).toHaveAttribute("title", "Pausar");
    expect(toggle(true)).toHaveAccessibleDescription("");
    await receive({ status: "paused" });
    // A paused phase goes on with the start button.
    expect(toggle(false).closest("[title]")).toHaveAttribute("title", "Iniciar");
    await receive({ status: "idle" });
    expect(screen.queryByTitle("Registrar distracción")).toBeNull();
    await flush();
    expect(actions()).toEqual([{ type: "toggle" }]);
  });

  it("writes a failed send to the console and changes nothing", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await openMini();
    await receive();
    host.handle("event:emit_to", () => {
      throw "sin ventana principal";
    });
    fireEvent.click(screen.getByRole("button", { name: "Saltar fase" }));
    await flush();
    expect(errors).toHaveBeenCalledWith(
      "No se pudo enviar la acción al temporizador:",
      "sin ventana principal",
    );
    expect(screen.getByRole("timer")).toHaveTextContent("23:20");
  });

  it.each([
    {
      title: "Minimizar Quillmet",
      command: "minimize_window",
      failure: "No se pudo minimizar Quillmet:",
    },
    {
      title: "Restaurar Quillmet",
      command: "toggle_mini_mode",
      failure: "No se pudo restaurar Quillmet:",
    },
    {
      title: "Cerrar modo mini y volver a Quillmet",
      command: "close_window",
      failure: "No se pudo cerrar el modo mini:",
    },
  ])("$title calls $command and logs a failure", async ({ title, command, failure }) => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await openMini();
    fireEvent.click(screen.getByRole("button", { name: title }));
    await flush();
    expect(host.callsOf(command)).toHaveLength(1);
    if (command === "toggle_mini_mode")
      expect(host.callsOf(command)[0]).toEqual({ enabled: false });
    expect(host.callsOf("start_window_dragging")).toHaveLength(0);

    host.handle(command, () => {
      throw "falló";
    });
    fireEvent.click(screen.getByRole("button", { name: title }));
    await flush();
    expect(errors).toHaveBeenCalledWith(failure, "falló");
  });

  it("moves the window from a press on the header, not from its buttons or controls", async () => {
    await openMini();
    await receive();
    const moves = () => host.callsOf("start_window_dragging").length;
    fireEvent.mouseDown(screen.getByText("Deep Work"), { button: 0, detail: 1 });
    expect(moves()).toBe(1);
    // The mini window does not maximize on a double click.
    fireEvent.mouseDown(screen.getByText("Deep Work"), { button: 0, detail: 2 });
    fireEvent.mouseDown(screen.getByTitle("Minimizar Quillmet"), { button: 0, detail: 1 });
    // The gap between the header's buttons belongs to them.
    fireEvent.mouseDown(screen.getByTitle("Minimizar Quillmet").parentElement!, {
      button: 0,
      detail: 1,
    });
    fireEvent.mouseDown(screen.getByRole("timer"), { button: 0, detail: 1 });
    fireEvent.mouseDown(toggle(true), { button: 0, detail: 1 });
    expect(moves()).toBe(1);
    expect(host.callsOf("toggle_maximize_window")).toHaveLength(0);
  });
});

describe("the timer's steps", () => {
  // Once a snapshot is in, the card's notice is gone: the one status left
  // is the window's live region, and each message is a node of its own.
  const message = () => screen.getByRole("status").querySelector("p");

  it("tells each step and each distraction its snapshots show, and nothing while hidden", async () => {
    await openMini();
    const steps: [Partial<MiniSnapshot>, string | null][] = [
      [{ status: "idle", distractionCount: 0 }, null],
      [{ status: "running", distractionCount: 0 }, "Enfoque iniciado."],
      [{ status: "running", distractionCount: 0, elapsedSec: 130 }, null],
      [{ status: "running", distractionCount: 1 }, "Distracción anotada: 1 en esta sesión."],
      [{ status: "paused", distractionCount: 1 }, "Enfoque en pausa."],
      [{ status: "running", distractionCount: 1 }, "Enfoque reanudado."],
      [
        { status: "idle", type: "shortBreak", distractionCount: 0 },
        "Enfoque terminado. Siguiente: descanso corto.",
      ],
    ];
    await receive(steps[0][0]);
    for (const [fields, text] of steps.slice(1)) {
      const before = message();
      await receive(fields);
      if (text === null) expect(message()).toBe(before);
      else {
        expect(message()).not.toBe(before);
        expect(message()).toHaveTextContent(text);
      }
    }

    vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    const before = message();
    await receive({ status: "running", type: "shortBreak" });
    expect(message()).toBe(before);
  });
});
