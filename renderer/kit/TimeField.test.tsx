import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { TimeField } from "./TimeField";

function Field({ initial, onChange }: { initial: string; onChange: (value: string) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <label htmlFor="start">Hora de inicio:</label>
      <TimeField
        id="start"
        value={value}
        onChange={(next) => {
          setValue(next);
          onChange(next);
        }}
        className=""
      />
    </>
  );
}

const input = () => screen.getByRole("textbox", { name: "Hora de inicio:" }) as HTMLInputElement;

describe("TimeField", () => {
  it("hands on the time typed, written as it is read once the field is left", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Field initial="" onChange={onChange} />);
    expect(input()).toHaveAttribute("placeholder", "hh:mm");
    await user.type(input(), "930");
    expect(onChange).toHaveBeenLastCalledWith("09:30");
    await user.tab();
    expect(input()).toHaveValue("09:30");
    expect(input()).not.toHaveAttribute("aria-invalid", "true");
  });

  it("hands on nothing for a text that is not a time, and says so once left", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Field initial="14:37" onChange={onChange} />);
    await user.clear(input());
    await user.type(input(), "25:00");
    expect(onChange).toHaveBeenLastCalledWith("");
    expect(input()).not.toHaveAttribute("aria-invalid", "true");
    await user.tab();
    expect(input()).toHaveValue("25:00");
    expect(input()).toHaveAccessibleDescription("Hora no válida: escríbela como hh:mm.");
  });

  it.each([
    [4, "{ArrowUp}", "14:38"],
    [4, "{ArrowDown}", "14:36"],
    [4, "{Shift>}{ArrowUp}{/Shift}", "14:47"],
    [1, "{ArrowUp}", "15:37"],
    [1, "{ArrowDown}{ArrowDown}", "12:37"],
  ])("with the caret at %i, %s gives %s", async (caret, keys, expected) => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Field initial="14:37" onChange={onChange} />);
    await user.click(input());
    input().setSelectionRange(caret, caret);
    await user.keyboard(keys);
    expect(input()).toHaveValue(expected);
    expect(onChange).toHaveBeenLastCalledWith(expected);
  });
});
