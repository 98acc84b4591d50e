import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DateField } from "./DateField";

function Field({
  initial = "",
  max,
  onChange = () => undefined,
}: {
  initial?: string;
  max?: string;
  onChange?: (value: string) => void;
}) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <DateField
        aria-label="Desde:"
        value={value}
        max={max}
        onChange={(next) => {
          setValue(next);
          onChange(next);
        }}
        className=""
      />
      <button type="button" onClick={() => setValue("2024-02-29")}>
        Cargar
      </button>
      <output>{value}</output>
    </>
  );
}

const input = () => screen.getByRole("textbox", { name: "Desde:" });
const picker = () => screen.queryByRole("dialog", { name: "Elegir fecha" });
const focusedDay = () => document.activeElement?.getAttribute("aria-label");

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 11, 18, 10, 0));
});

afterEach(() => vi.useRealTimers());

describe("DateField's text", () => {
  it("hands on the day typed, and nothing while the text is not a date", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Field onChange={onChange} />);
    expect(input()).toHaveValue("");
    expect(input()).toHaveAttribute("placeholder", "dd/mm/aaaa");
    await user.type(input(), "8/3/2025");
    expect(onChange).toHaveBeenLastCalledWith("2025-03-08");
    await user.type(input(), "1");
    expect(onChange).toHaveBeenLastCalledWith("");
  });

  it("says a text is not a date once the field is left, and not while it is typed", async () => {
    const user = userEvent.setup();
    render(<Field />);
    await user.type(input(), "31/04/2025");
    expect(input()).not.toHaveAttribute("aria-invalid", "true");
    await user.tab();
    expect(input()).toHaveAttribute("aria-invalid", "true");
    expect(input()).toHaveAccessibleDescription("Fecha no válida: escríbela como dd/mm/aaaa.");
    await user.clear(input());
    expect(input()).not.toHaveAttribute("aria-invalid", "true");
  });

  it("makes a day after the last one allowed invalid for its form", async () => {
    const user = userEvent.setup();
    render(<Field max="2026-12-18" />);
    await user.type(input(), "19/12/2026");
    expect((input() as HTMLInputElement).validity.valid).toBe(false);
    expect(input()).toHaveAccessibleDescription("La fecha no puede ser posterior al 18/12/2026.");
    await user.clear(input());
    await user.type(input(), "18/12/2026");
    expect((input() as HTMLInputElement).validity.valid).toBe(true);
  });

  it("shows a value set from outside", async () => {
    const user = userEvent.setup();
    render(<Field initial="2026-12-08" />);
    expect(input()).toHaveValue("08/12/2026");
    await user.click(screen.getByRole("button", { name: "Cargar" }));
    expect(input()).toHaveValue("29/02/2024");
  });
});

describe("DateField's month", () => {
  it("opens on the chosen day, in a week from Monday, with Spanish names", async () => {
    const user = userEvent.setup();
    render(<Field initial="2026-12-08" />);
    await user.click(screen.getByRole("button", { name: "Elegir fecha" }));
    expect(picker()).not.toBeNull();
    expect(screen.getByRole("grid", { name: "Diciembre 2026" })).toBeInTheDocument();
    const headers = screen.getAllByRole("columnheader").map((header) => header.textContent);
    expect(headers).toEqual(["Lun", "Mar", "Mié", "Jue", "Vie", "Sáb", "Dom"]);
    // 1 December 2026 is a Tuesday: the grid starts on Monday the 30th of November.
    expect(screen.getAllByRole("gridcell")[0]).toHaveAccessibleName(
      "lunes, 30 de noviembre de 2026",
    );
    expect(focusedDay()).toBe("martes, 8 de diciembre de 2026");
    expect(screen.getByRole("gridcell", { selected: true })).toHaveTextContent("8");
  });

  it.each([
    ["{ArrowRight}", "miércoles, 31 de diciembre de 2025"],
    ["{ArrowLeft}", "lunes, 29 de diciembre de 2025"],
    ["{ArrowDown}", "martes, 6 de enero de 2026"],
    ["{ArrowUp}", "martes, 23 de diciembre de 2025"],
    ["{Home}", "lunes, 29 de diciembre de 2025"],
    ["{End}", "domingo, 4 de enero de 2026"],
    ["{PageDown}", "viernes, 30 de enero de 2026"],
    ["{PageUp}", "domingo, 30 de noviembre de 2025"],
    ["{Shift>}{PageDown}{/Shift}", "miércoles, 30 de diciembre de 2026"],
    ["{PageDown}{PageDown}", "sábado, 28 de febrero de 2026"],
  ])("from 30/12/2025, %s goes to %s", async (keys, day) => {
    const user = userEvent.setup();
    render(<Field initial="2025-12-30" />);
    await user.click(screen.getByRole("button", { name: "Elegir fecha" }));
    await user.keyboard(keys);
    expect(focusedDay()).toBe(day);
  });

  it("chooses with Return and gives the focus back to the field", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Field onChange={onChange} />);
    await user.click(input());
    await user.keyboard("{ArrowDown}");
    expect(focusedDay()).toBe("viernes, 18 de diciembre de 2026");
    await user.keyboard("{ArrowLeft}{ArrowUp}{Enter}");
    expect(onChange).toHaveBeenLastCalledWith("2026-12-10");
    expect(input()).toHaveValue("10/12/2026");
    expect(picker()).toBeNull();
    expect(input()).toHaveFocus();
  });

  it("closes with Escape, choosing nothing, and no key reaches the dialog around it", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    const outerKeys = vi.fn();
    render(
      <div onKeyDown={outerKeys}>
        <Field initial="2026-12-08" onChange={onChange} />
      </div>,
    );
    const opener = screen.getByRole("button", { name: "Elegir fecha" });
    await user.click(opener);
    await user.keyboard("{ArrowRight}{Escape}");
    expect(picker()).toBeNull();
    expect(opener).toHaveFocus();
    expect(onChange).not.toHaveBeenCalled();
    expect(outerKeys.mock.calls.map(([event]) => event.key)).not.toContain("Escape");
  });

  it("does not choose a day after the last one allowed", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Field max="2026-12-18" onChange={onChange} />);
    await user.click(screen.getByRole("button", { name: "Elegir fecha" }));
    await user.keyboard("{ArrowRight}");
    expect(document.activeElement).toHaveAttribute("aria-disabled", "true");
    await user.keyboard("{Enter}");
    await user.click(screen.getByRole("gridcell", { name: "sábado, 19 de diciembre de 2026" }));
    expect(onChange).not.toHaveBeenCalled();
    await user.click(screen.getByRole("gridcell", { name: "jueves, 17 de diciembre de 2026" }));
    expect(onChange).toHaveBeenLastCalledWith("2026-12-17");
  });

  it("closes without a choice when the user presses elsewhere or tabs away", async () => {
    const user = userEvent.setup();
    render(<Field initial="2026-12-08" />);
    const opener = screen.getByRole("button", { name: "Elegir fecha" });
    await user.click(opener);
    await user.click(screen.getByRole("button", { name: "Cargar" }));
    expect(picker()).toBeNull();
    await user.click(opener);
    await user.tab();
    expect(screen.getByRole("button", { name: "Cargar" })).toHaveFocus();
    expect(picker()).toBeNull();
  });
});
