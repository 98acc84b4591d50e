import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../../test/fakeHost";
import { miniModeFailureMessage } from "./failureText";
import { TitleBar } from "./TitleBar";

let host: FakeHost;
let fullscreen: boolean;

beforeEach(() => {
  host = installFakeHost({ label: "main" });
  fullscreen = false;
  for (const command of [
    "minimize_window",
    "toggle_maximize_window",
    "close_window",
    "start_window_dragging",
    "dialog:message",
  ]) {
    host.handle(command, () => null);
  }
  host.handle("toggle_mini_mode", (args) => args.enabled);
  host.handle("window:is_fullscreen", () => fullscreen);
  host.handle("window:set_fullscreen", (args) => {
    fullscreen = args.fullscreen === true;
    return null;
  });
});

afterEach(() => {
  host.uninstall();
  vi.restoreAllMocks();
});

const settle = () =>
  act(async () => {
    for (let turn = 0; turn < 5; turn += 1) await Promise.resolve();
  });
const commands = () => host.calls.map((call) => call.cmd);

describe("the title bar", () => {
  it("shows the logo hidden from assistive technology and not draggable, the name and the version", () => {
    const { container } = render(<TitleBar />);
    const logo = container.querySelector("img");
    expect(logo).toHaveAttribute("src", "./quillmet-logo.svg");
    expect(logo).toHaveAttribute("draggable", "false");
    expect(logo).toHaveAttribute("aria-hidden", "true");
    expect(screen.queryByRole("img")).toBeNull();
    expect(screen.getByText("Quillmet")).toBeInTheDocument();
    expect(screen.getByText("v1.0")).toBeInTheDocument();
    expect(screen.getByRole("banner")).toHaveClass("titlebar-drag");
    expect(screen.getByRole("button", { name: "Cerrar" }).parentElement).toHaveClass(
      "titlebar-no-drag",
    );
  });

  it.each([
    { title: "Minimizar", command: "minimize_window", args: {} },
    { title: "Maximizar", command: "toggle_maximize_window", args: {} },
    { title: "Cerrar", command: "close_window", args: {} },
    { title: "Modo Mini Flotante", command: "toggle_mini_mode", args: { enabled: true } },
  ])("$title calls $command on the window", async ({ title, command, args }) => {
    render(<TitleBar />);
    fireEvent.mouseDown(screen.getByTitle(title), { button: 0, detail: 1 });
    fireEvent.click(screen.getByRole("button", { name: title }));
    await settle();
    expect(host.callsOf(command)).toEqual([args]);
    expect(host.callsOf("start_window_dragging")).toEqual([]);
  });

  it.each(["Quillmet", "v1.0"])("a press on %s moves the window", async (text) => {
    render(<TitleBar />);
    fireEvent.mouseDown(screen.getByText(text), { button: 0, detail: 1 });
    await settle();
    expect(commands()).toEqual(["start_window_dragging"]);
  });

  it("a press on the logo moves the window", async () => {
    const { container } = render(<TitleBar />);
    fireEvent.mouseDown(container.querySelector("img")!, { button: 0, detail: 1 });
    await settle();
    expect(commands()).toEqual(["start_window_dragging"]);
  });

  it("a double click on the name toggles maximize exactly once; on a button it does not", async () => {
    render(<TitleBar />);
    const name = screen.getByText("Quillmet");
    fireEvent.mouseDown(name, { button: 0, detail: 1 });
    fireEvent.mouseDown(name, { button: 0, detail: 2 });
    fireEvent.doubleClick(name);
    await settle();
    expect(commands()).toEqual(["start_window_dragging", "toggle_maximize_window"]);

    const minimize = screen.getByRole("button", { name: "Minimizar" });
    fireEvent.mouseDown(minimize, { button: 0, detail: 2 });
    fireEvent.doubleClick(minimize);
    await settle();
    expect(host.callsOf("toggle_maximize_window")).toHaveLength(1);
  });

  it("a press or a double click in the gap between the buttons neither moves nor maximizes", async () => {
    render(<TitleBar />);
    const group = screen.getByRole("button", { name: "Cerrar" }).parentElement!;
    fireEvent.mouseDown(group, { button: 0, detail: 1 });
    fireEvent.mouseDown(group, { button: 0, detail: 2 });
    fireEvent.doubleClick(group);
    await settle();
    expect(commands()).toEqual([]);
  });

  it("keeps the title Maximizar whether or not the window is maximized", async () => {
    render(<TitleBar />);
    fireEvent.click(screen.getByRole("button", { name: "Maximizar" }));
    await settle();
    expect(screen.getByRole("button", { name: "Maximizar" })).toBeInTheDocument();
  });

  it("leaves full screen before switching to the mini window", async () => {
    fullscreen = true;
    render(<TitleBar />);
    fireEvent.click(screen.getByRole("button", { name: "Modo Mini Flotante" }));
    await settle();
    expect(commands()).toEqual([
      "window:is_fullscreen",
      "window:set_fullscreen",
      "toggle_mini_mode",
    ]);
    expect(fullscreen).toBe(false);
  });

  it("a failed switch to mini mode is logged and shown in a message box", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const text = "No se encontró la ventana mini configurada";
    host.handle("toggle_mini_mode", () => {
      throw text;
    });
    render(<TitleBar />);
    fireEvent.click(screen.getByRole("button", { name: "Modo Mini Flotante" }));
    await settle();
    expect(errors).toHaveBeenCalledWith("No se pudo activar el modo mini:", text);
    expect(host.callsOf("dialog:message")).toEqual([
      {
        message: `No se pudo activar el modo mini.\n\n${text}`,
        title: "Quillmet",
        kind: "error",
        buttons: "ok",
      },
    ]);
  });

  it.each([
    { failure: "No se encontró la ventana principal", text: "No se encontró la ventana principal" },
    { failure: new Error("sin ventana"), text: "sin ventana" },
    { failure: 404, text: "404" },
  ])("the message box names the failure: $text", ({ failure, text }) => {
    expect(miniModeFailureMessage(failure)).toBe(`No se pudo activar el modo mini.\n\n${text}`);
  });

  it.each([
    { title: "Minimizar", command: "minimize_window" },
    { title: "Maximizar", command: "toggle_maximize_window" },
    { title: "Cerrar", command: "close_window" },
  ])("a failure of $title goes to the console only", async ({ title, command }) => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    host.handle(command, () => {
      throw "el gestor de ventanas no responde";
    });
    render(<TitleBar />);
    fireEvent.click(screen.getByRole("button", { name: title }));
    await settle();
    expect(errors).toHaveBeenCalledWith(expect.any(String), "el gestor de ventanas no responde");
    expect(host.callsOf("dialog:message")).toEqual([]);
  });
});
