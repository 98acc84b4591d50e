import { fireEvent, render, screen } from "@testing-library/react";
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
    // Shift+Tab as the engine gives it: the toolkit's left tab, with no key name.
    await user.click(screen.getByRole("button", { name: "Primero" }));
    fireEvent.keyDown(screen.getByRole("button", { name: "Primero" }), {
      key: "Unidentified",
      code: "Tab",
      keyCode: 9,
      shiftKey: true,
    });
    expect(screen.getByRole("button", { name: "Segundo" })).toHaveFocus();
  });
});

describe("ModalFrame and the page behind it", () => {
  function Page({ inner }: { inner: boolean }) {
    return (
      <div>
        <nav>
          <button type="button">Fuera</button>
        </nav>
        <div role="status" data-stays-live="">
          aviso
        </div>
        <main>
          <ModalFrame labelledBy="outer" onEscape={() => undefined} inertPage>
            <h2 id="outer">Exterior</h2>
            <button type="button">Dentro</button>
          </ModalFrame>
          {inner && (
            <ModalFrame labelledBy="inner" onEscape={() => undefined} inertPage>
              <h2 id="inner">Interior</h2>
              <button type="button">Más dentro</button>
            </ModalFrame>
          )}
        </main>
      </div>
    );
  }

  it("makes the page outside inert while open, keeps the live region, and frees it on close", () => {
    const { rerender, unmount } = render(<Page inner={false} />);
    const nav = screen.getByRole("navigation", { hidden: true });
    expect(nav).toHaveAttribute("inert");
    expect(screen.getByText("aviso")).not.toHaveAttribute("inert");
    const outer = screen.getByRole("dialog", { name: "Exterior" }).parentElement!;
    expect(outer).not.toHaveAttribute("inert");

    // A dialog over the dialog: the lower one goes inert too, and comes back alone.
    rerender(<Page inner />);
    expect(outer).toHaveAttribute("inert");
    expect(screen.getByRole("button", { name: "Más dentro" })).toHaveFocus();
    rerender(<Page inner={false} />);
    expect(outer).not.toHaveAttribute("inert");
    expect(nav).toHaveAttribute("inert");
    unmount();
    expect(document.querySelectorAll("[inert]")).toHaveLength(0);
  });

  it("leaves inert what already was", () => {
    document.body.innerHTML = '<section inert="">antes</section>';
    const { unmount } = render(
      <ModalFrame labelledBy="t" onEscape={() => undefined} inertPage>
        <h2 id="t">T</h2>
      </ModalFrame>,
    );
    unmount();
    expect(document.querySelector("section")).toHaveAttribute("inert");
    document.body.innerHTML = "";
  });

  it("gives the focus to the place it names when it closes", async () => {
    const user = userEvent.setup();
    function Named() {
      const [open, setOpen] = useState(true);
      const placeRef = useRef<HTMLButtonElement>(null);
      return (
        <>
          <button type="button" ref={placeRef}>
            Lugar
          </button>
          {open && (
            <ModalFrame
              labelledBy="n"
              onEscape={() => setOpen(false)}
              returnFocus={() => placeRef.current}
            >
              <h2 id="n">N</h2>
              <button type="button">Cerrar</button>
            </ModalFrame>
          )}
        </>
      );
    }
    render(<Named />);
    await user.keyboard("{Escape}");
    expect(screen.getByRole("button", { name: "Lugar" })).toHaveFocus();
  });
});
