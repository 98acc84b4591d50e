import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../../test/fakeHost";
import { createDragRegionHandler, type DragRegionOptions } from "./dragRegion";

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost({ label: "main" });
  host.handle("start_window_dragging", () => null);
  host.handle("toggle_maximize_window", () => null);
});
afterEach(() => host.uninstall());

function renderBar(options?: DragRegionOptions) {
  render(
    <header data-testid="bar" onMouseDown={createDragRegionHandler(options)}>
      <img alt="" src="/quillmet-logo.svg" data-testid="logo" />
      <span>Quillmet</span>
      <span>v1.0</span>
      <div>
        <button title="Minimizar">
          <svg data-testid="icon" />
        </button>
        <input aria-label="campo" />
      </div>
    </header>,
  );
}

const moves = () => host.callsOf("start_window_dragging").length;
const maximizes = () => host.callsOf("toggle_maximize_window").length;

describe("drag region", () => {
  it.each([
    { name: "the name", target: () => screen.getByText("Quillmet"), moved: 1 },
    { name: "the version", target: () => screen.getByText("v1.0"), moved: 1 },
    { name: "the logo", target: () => screen.getByTestId("logo"), moved: 1 },
    { name: "the bar itself", target: () => screen.getByTestId("bar"), moved: 1 },
    { name: "a button", target: () => screen.getByTitle("Minimizar"), moved: 0 },
    { name: "an icon inside a button", target: () => screen.getByTestId("icon"), moved: 0 },
    { name: "a text field", target: () => screen.getByLabelText("campo"), moved: 0 },
  ])("a primary press on $name moves the window: $moved", async ({ target, moved }) => {
    renderBar();
    fireEvent.mouseDown(target(), { button: 0, detail: 1 });
    await Promise.resolve();
    expect(moves()).toBe(moved);
    expect(maximizes()).toBe(0);
  });

  it("ignores other buttons", () => {
    renderBar();
    fireEvent.mouseDown(screen.getByText("Quillmet"), { button: 2, detail: 1 });
    fireEvent.mouseDown(screen.getByText("Quillmet"), { button: 1, detail: 1 });
    expect(host.calls).toEqual([]);
  });

  it("toggles maximize once on a double click, not on a button", async () => {
    renderBar();
    const name = screen.getByText("Quillmet");
    fireEvent.mouseDown(name, { button: 0, detail: 1 });
    fireEvent.mouseDown(name, { button: 0, detail: 2 });
    fireEvent.doubleClick(name, { button: 0, detail: 2 });
    const button = screen.getByTitle("Minimizar");
    fireEvent.mouseDown(button, { button: 0, detail: 1 });
    fireEvent.mouseDown(button, { button: 0, detail: 2 });
    await Promise.resolve();
    expect(moves()).toBe(1);
    expect(maximizes()).toBe(1);
  });

  it("only moves a window that does not maximize", async () => {
    renderBar({ maximizeOnDoubleClick: false });
    const name = screen.getByText("Quillmet");
    fireEvent.mouseDown(name, { button: 0, detail: 1 });
    fireEvent.mouseDown(name, { button: 0, detail: 2 });
    await Promise.resolve();
    expect(moves()).toBe(1);
    expect(maximizes()).toBe(0);
  });

  it("writes a refused move to the console", async () => {
    host.handle("start_window_dragging", () => {
      throw "La ventana no está visible";
    });
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    renderBar();
    fireEvent.mouseDown(screen.getByText("Quillmet"), { button: 0, detail: 1 });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(error).toHaveBeenCalledWith(
      "No se pudo mover la ventana:",
      "La ventana no está visible",
    );
  });
});
