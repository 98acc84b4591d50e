import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useRef, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ModalFrame } from "./ModalFrame";

function Opener({ scroll, onEscape }: { scroll?: "card" | "content"; onEscape?: () => void }) {
  const [open, setOpen] = useState(false);
  const secondRef = useRef<HTMLButtonElement>(null);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Abrir
      </button>
      {open && (
        <ModalFrame
          labelledBy="title"
          scroll={scroll}
          onEscape={() => {
            onEscape?.();
            setOpen(false);
          }}
          initialFocus={scroll === "content" ? secondRef : undefined}
        >
          <h2 id="title">Pregunta</h2>
          <button type="button">Primero</button>
          <button type="button" ref={secondRef}>
            Segundo
          </button>
        </ModalFrame>
      )}
    </>
  );
}

const windowKeys = vi.fn();
afterEach(() => window.removeEventListener("keydown", windowKeys));

describe("ModalFrame", () => {
  it.each(["card", "content"] as const)(
    "keeps keys in a dialog whose %s scrolls and closes on Escape",
    async (scroll) => {
      const user = userEvent.setup();
      const onEscape = vi.fn();
      window.addEventListener("keydown", windowKeys);
      render(<Opener scroll={scroll} onEscape={onEscape} />);
      await user.click(screen.getByRole("button", { name: "Abrir" }));
      windowKeys.mockClear();

      expect(screen.getByRole("dialog", { name: "Pregunta" })).toBeInTheDocument();
      const focused = scroll === "card" ? "Primero" : "Segundo";
      expect(screen.getByRole("button", { name: focused })).toHaveFocus();

      await user.keyboard(" ");
      await user.keyboard("{Escape}");
      expect(onEscape).toHaveBeenCalledTimes(1);
      expect(windowKeys).not.toHaveBeenCalled();
      expect(screen.queryByRole("dialog")).toBeNull();
      expect(screen.getByRole("button", { name: "Abrir" })).toHaveFocus();
    },
  );

  it("cycles Tab within the dialog both ways", async () => {
    const user = userEvent.setup();
    render(<Opener />);
    await user.click(screen.getByRole("button", { name: "Abrir" }));
    await user.tab();
    expect(screen.getByRole("button", { name: "Segundo" })).toHaveFocus();
    await user.tab();
    expect(screen.getByRole("button", { name: "Primero" })).toHaveFocus();
    await user.tab({ shift: true });
    expect(screen.getByRole("button", { name: "Segundo" })).toHaveFocus();
  });
});
