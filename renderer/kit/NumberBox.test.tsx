import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { NumberBox, steppedText } from "./NumberBox";

describe("steppedText", () => {
  it.each<[string, 1 | -1, string]>([
    ["", 1, "1"],
    ["", -1, "1"],
    ["abc", 1, "1"],
    ["3", 1, "4"],
    ["3", -1, "2"],
    ["1", -1, "1"],
    ["999", 1, "999"],
    ["2.5", 1, "3"],
    ["2.5", -1, "2"],
    ["1500", -1, "999"],
    ["-4", 1, "1"],
  ])("%j stepped %i gives %j", (text, direction, expected) => {
    expect(steppedText(text, direction, 1, 999)).toBe(expected);
  });

  it("keeps to the step grid from the minimum", () => {
    expect(steppedText("7", 1, 0, 100, 5)).toBe("10");
    expect(steppedText("7", -1, 0, 100, 5)).toBe("5");
  });
});

function Field({ initial }: { initial: string }) {
  const [value, setValue] = useState(initial);
  return (
    <label>
      Pomodoros estimados
      <NumberBox value={value} min={1} max={3} onValueChange={setValue} />
    </label>
  );
}

describe("NumberBox", () => {
  it("steps with its own arrows, within its range, and keeps the focus in the field", async () => {
    const user = userEvent.setup();
    const { container } = render(<Field initial="" />);
    const field = screen.getByRole("spinbutton", { name: "Pomodoros estimados" });
    const [up, down] = container.querySelectorAll("button");
    await user.click(field);
    for (const [button, expected] of [
      [up, "1"],
      [up, "2"],
      [up, "3"],
      [up, "3"],
      [down, "2"],
    ] as const) {
      await user.click(button);
      expect(field).toHaveValue(Number(expected));
    }
    expect(field).toHaveFocus();
  });

  it("leaves its steppers out of the tab order and of the accessibility tree", async () => {
    const user = userEvent.setup();
    render(<Field initial="2" />);
    expect(screen.queryAllByRole("button")).toEqual([]);
    await user.tab();
    expect(screen.getByRole("spinbutton")).toHaveFocus();
    await user.tab();
    expect(document.body).toHaveFocus();
  });

  it("passes typing through as text", async () => {
    const user = userEvent.setup();
    render(<Field initial="" />);
    const field = screen.getByRole("spinbutton");
    await user.type(field, "2");
    expect(field).toHaveValue(2);
  });
});
