import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { keepTooltipsCurrent } from "./tooltipUpkeep";

// The engine's hit test stands in as a table of what lies on top at the
// pointer's one place; the page's changes set it as they would.
let onTop: Element | null;
let refresh: ReturnType<typeof vi.fn<() => Promise<unknown>>>;
let stop: () => void;

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

function page() {
  document.body.innerHTML = `
    <button id="manage" title="Gestionar presets"><svg id="icon"></svg></button>
    <button id="toggle" title="Iniciar">▶</button>
    <p id="plain">Sin título</p>`;
  return (id: string) => document.getElementById(id)!;
}

function moveOver(element: Element) {
  onTop = element;
  element.dispatchEvent(
    new MouseEvent("mousemove", { bubbles: true, clientX: 20, clientY: 30, screenX: 220 }),
  );
}

beforeEach(() => {
  onTop = null;
  refresh = vi.fn(() => Promise.resolve(null));
  stop = keepTooltipsCurrent({ elementAt: () => onTop, refresh });
});

afterEach(() => {
  stop();
  document.body.innerHTML = "";
});

describe("the engine's tooltip after the page changes under a resting pointer", () => {
  it.each([
    {
      change: "a dialog opens over the control",
      act: () => {
        const dialog = document.createElement("div");
        dialog.setAttribute("aria-modal", "true");
        document.body.append(dialog);
        onTop = dialog;
      },
    },
    {
      change: "the control goes away",
      act: (byId: (id: string) => HTMLElement) => {
        byId("manage").remove();
        onTop = document.body;
      },
    },
    {
      change: "the control is hidden by its class",
      act: (byId: (id: string) => HTMLElement) => {
        byId("manage").className = "hidden";
        onTop = byId("plain");
      },
    },
    {
      change: "the control's title changes",
      act: (byId: (id: string) => HTMLElement) => byId("manage").setAttribute("title", "Otra cosa"),
    },
    {
      change: "another titled control takes its place",
      act: (byId: (id: string) => HTMLElement) => {
        byId("toggle").style.zIndex = "2";
        onTop = byId("toggle");
      },
    },
  ])("asks the engine to look again when $change", async ({ act }) => {
    const byId = page();
    moveOver(byId("icon"));
    act(byId);
    await nextFrame();
    expect(refresh).toHaveBeenCalledTimes(1);
    // Nothing asked again while nothing changes further.
    document.body.append(document.createElement("span"));
    await nextFrame();
    expect(refresh).toHaveBeenCalledTimes(1);
  });

  it.each([
    {
      case: "the pointer rests on a text without a title",
      over: "plain",
      act: () => document.body.append(document.createElement("div")),
    },
    {
      case: "the page changes elsewhere",
      over: "manage",
      act: (byId: (id: string) => HTMLElement) => byId("plain").setAttribute("class", "muted"),
    },
    {
      case: "the pointer has left the page",
      over: "manage",
      leave: true,
      act: (byId: (id: string) => HTMLElement) => byId("manage").remove(),
    },
  ])("leaves the engine alone when $case", async ({ over, leave, act }) => {
    const byId = page();
    moveOver(byId(over));
    if (leave) byId(over).dispatchEvent(new MouseEvent("mouseout", { bubbles: true }));
    act(byId);
    await nextFrame();
    expect(refresh).not.toHaveBeenCalled();
  });

  it("asks again when the window changes size under the pointer, and only over a tooltip", async () => {
    const byId = page();
    moveOver(byId("plain"));
    window.dispatchEvent(new Event("resize"));
    expect(refresh).not.toHaveBeenCalled();
    moveOver(byId("toggle"));
    window.dispatchEvent(new Event("resize"));
    expect(refresh).toHaveBeenCalledTimes(1);
  });

  it("follows the pointer to a new control, and a host that cannot look again is no fault", async () => {
    refresh.mockRejectedValue(new Error("Command window:refresh_hover not found"));
    const byId = page();
    moveOver(byId("manage"));
    moveOver(byId("toggle"));
    byId("manage").setAttribute("title", "Otra cosa");
    await nextFrame();
    expect(refresh).not.toHaveBeenCalled();
    byId("toggle").setAttribute("title", "Pausar");
    await nextFrame();
    expect(refresh).toHaveBeenCalledTimes(1);
  });
});
