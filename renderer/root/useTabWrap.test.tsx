import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { useTabWrap } from "./useTabWrap";

function Page({ dialog = false }: { dialog?: boolean }) {
  useTabWrap();
  return (
    <div>
      <button type="button">Primero</button>
      <input aria-label="Nota" />
      <button type="button" disabled>
        Apagado
      </button>
      {dialog ? (
        <div role="dialog" aria-modal="true">
          <button type="button">En el diálogo</button>
        </div>
      ) : (
        <button type="button">Último</button>
      )}
    </div>
  );
}

const ownClientRects = Element.prototype.getClientRects;
afterEach(() => {
  Element.prototype.getClientRects = ownClientRects;
});

// jsdom draws nothing, so every element has no boxes: give them one.
function withBoxes() {
  Element.prototype.getClientRects = function () {
    return [new DOMRect(0, 0, 10, 10)] as unknown as DOMRectList;
  };
}

describe("useTabWrap", () => {
  it("goes round from the last stop to the first and back, past disabled ones", async () => {
    withBoxes();
    const user = userEvent.setup();
    render(<Page />);
    screen.getByRole("button", { name: "Último" }).focus();

    await user.tab();
    expect(screen.getByRole("button", { name: "Primero" })).toHaveFocus();
    await user.tab({ shift: true });
    expect(screen.getByRole("button", { name: "Último" })).toHaveFocus();
  });

  it("wraps Shift+Tab as the engine delivers it, with no key name of its own", () => {
    withBoxes();
    render(<Page />);
    const first = screen.getByRole("button", { name: "Primero" });
    first.focus();

    fireEvent.keyDown(first, { key: "Unidentified", code: "Tab", keyCode: 9, shiftKey: true });
    expect(screen.getByRole("button", { name: "Último" })).toHaveFocus();
  });

  it("leaves a dialog's own Tab cycle alone", async () => {
    withBoxes();
    const user = userEvent.setup();
    render(<Page dialog />);
    const inDialog = screen.getByRole("button", { name: "En el diálogo" });
    inDialog.focus();

    const keys: boolean[] = [];
    window.addEventListener("keydown", (event) => keys.push(event.defaultPrevented), {
      once: true,
    });
    await user.keyboard("{Tab}");
    expect(keys).toEqual([false]);
  });
});
