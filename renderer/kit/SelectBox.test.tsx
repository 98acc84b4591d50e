import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { SelectBox } from "./SelectBox";

const options = [
  { value: "a", label: "Primero" },
  { value: "b", label: "Segundo" },
  { value: "c", label: "Tercero" },
];

/** A list whose choice is an action: the value follows what `onChoose` was given. */
function ActionList({ onChoose }: { onChoose: (value: string) => void }) {
  const [value, setValue] = useState("a");
  return (
    <SelectBox
      aria-label="Lista"
      value={value}
      options={options}
      onChoose={(chosen) => {
        onChoose(chosen);
        setValue(chosen);
      }}
    />
  );
}

/** The closed list moved by a key, as the engine does: the key's press, then the change. */
function moveByKey(list: HTMLElement, key: string, value: string) {
  fireEvent.keyDown(list, { key });
  fireEvent.change(list, { target: { value } });
}

describe("SelectBox with onChoose", () => {
  it("only shows the entry the arrows move to, and chooses it on Return", () => {
    const onChoose = vi.fn();
    render(<ActionList onChoose={onChoose} />);
    const list = screen.getByRole("combobox", { name: "Lista" });

    moveByKey(list, "ArrowDown", "b");
    moveByKey(list, "ArrowDown", "c");
    expect(onChoose).not.toHaveBeenCalled();
    expect(list).toHaveValue("c");

    fireEvent.keyDown(list, { key: "Enter" });
    expect(onChoose).toHaveBeenCalledExactlyOnceWith("c");
    expect(list).toHaveValue("c");
  });

  // [what ends the moving, its step]
  it.each<[string, (list: HTMLElement) => void]>([
    ["leaving the list", (list) => fireEvent.blur(list)],
    ["Escape", (list) => fireEvent.keyDown(list, { key: "Escape" })],
  ])("puts the value back on %s, choosing nothing", (_what, end) => {
    const onChoose = vi.fn();
    render(<ActionList onChoose={onChoose} />);
    const list = screen.getByRole("combobox", { name: "Lista" });
    moveByKey(list, "ArrowDown", "b");
    end(list);
    expect(list).toHaveValue("a");
    fireEvent.keyDown(list, { key: "Enter" });
    expect(onChoose).not.toHaveBeenCalled();
  });

  it("chooses at once what is picked in the open list or by the pointer, with no key before", () => {
    const onChoose = vi.fn();
    render(<ActionList onChoose={onChoose} />);
    const list = screen.getByRole("combobox", { name: "Lista" });
    fireEvent.change(list, { target: { value: "b" } });
    expect(onChoose).toHaveBeenCalledExactlyOnceWith("b");
    expect(list).toHaveValue("b");
  });
});
