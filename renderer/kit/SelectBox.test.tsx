import { act, fireEvent, render, screen, within } from "@testing-library/react";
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

const groups = [
  { label: "Internas", options: [{ value: "p", label: "Pensamientos" }] },
  {
    label: "Externas",
    options: [
      { value: "r", label: "Ruido" },
      { value: "m", label: "Móvil" },
    ],
  },
];

/** A grouped list that shows its placeholder again after each choice, as the distraction list. */
function GroupedList({ onChoose }: { onChoose: (value: string) => void }) {
  return (
    <>
      <SelectBox aria-label="Categoría" value="" groups={groups} onChoose={onChoose}>
        <option value="" disabled>
          Elige…
        </option>
      </SelectBox>
      <button type="button">Después</button>
    </>
  );
}

function openGrouped(open: (list: HTMLElement) => void) {
  const onChoose = vi.fn();
  render(<GroupedList onChoose={onChoose} />);
  const list = screen.getByRole("combobox", { name: "Categoría" });
  list.focus();
  open(list);
  return { onChoose, list };
}

const focusedEntry = () => document.activeElement?.textContent;
const press = (key: string, fields: object = {}) =>
  fireEvent.keyDown(document.activeElement!, { key, ...fields });

describe("SelectBox with groups", () => {
  // [how it opens]
  it.each<[string, (list: HTMLElement) => void]>([
    ["a press", (list) => fireEvent.mouseDown(list, { button: 0 })],
    ["Space", (list) => fireEvent.keyDown(list, { key: " " })],
    ["Return", (list) => fireEvent.keyDown(list, { key: "Enter" })],
    ["Alt+Down", (list) => fireEvent.keyDown(list, { key: "ArrowDown", altKey: true })],
  ])(
    "opens its own list on %s, the keyboard on the first entry, no header a stop",
    (_how, open) => {
      const { onChoose } = openGrouped(open);
      const popup = screen.getByRole("listbox", { name: "Categoría" });
      expect(focusedEntry()).toBe("Pensamientos");
      // Each entry is named inside the group its header names.
      expect(
        within(popup)
          .getAllByRole("group")
          .map((group) => [
            group.getAttribute("aria-label"),
            ...within(group)
              .getAllByRole("option")
              .map((entry) => entry.textContent),
          ]),
      ).toEqual([
        ["Internas", "Pensamientos"],
        ["Externas", "Ruido", "Móvil"],
      ]);
      // [key, the entry it moves to]
      const walk: [string, string][] = [
        ["ArrowDown", "Ruido"],
        ["ArrowDown", "Móvil"],
        ["ArrowDown", "Móvil"],
        ["ArrowUp", "Ruido"],
        ["Home", "Pensamientos"],
        ["End", "Móvil"],
        ["r", "Ruido"],
      ];
      for (const [key, entry] of walk) {
        press(key);
        expect(focusedEntry(), key).toBe(entry);
      }
      expect(onChoose).not.toHaveBeenCalled();
      expect(popup).toBeInTheDocument();
    },
  );

  // [the choosing step]
  it.each<[string, () => void]>([
    ["Return", () => press("Enter")],
    ["Space", () => press(" ")],
    [
      "a click",
      () =>
        fireEvent.click(within(screen.getByRole("listbox")).getByRole("option", { name: "Ruido" })),
    ],
  ])("chooses the entry on %s, closes and gives the list the focus back", (_how, choose) => {
    const { onChoose, list } = openGrouped((list) => fireEvent.keyDown(list, { key: " " }));
    press("ArrowDown");
    choose();
    expect(onChoose).toHaveBeenCalledExactlyOnceWith("r");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(list).toHaveFocus();
    expect(list).toHaveValue("");
  });

  // [what closes it]
  it.each<[string, () => void, string]>([
    [
      "a press on the list",
      () => fireEvent.mouseDown(screen.getByRole("combobox", { name: "Categoría" }), { button: 0 }),
      "Categoría",
    ],
    ["Escape", () => press("Escape"), "Categoría"],
    ["Tab", () => press("Tab"), "Categoría"],
    ["the focus going elsewhere", () => act(() => screen.getByRole("button").focus()), "Después"],
  ])("closes on %s, choosing nothing", (_how, close, focused) => {
    const { onChoose } = openGrouped((list) => fireEvent.keyDown(list, { key: " " }));
    close();
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(onChoose).not.toHaveBeenCalled();
    expect(document.activeElement).toHaveAccessibleName(focused);
  });

  it("keeps its keys from the page's shortcuts", () => {
    const onWindowKey = vi.fn();
    window.addEventListener("keydown", onWindowKey);
    try {
      openGrouped((list) => fireEvent.keyDown(list, { key: " " }));
      // Typing, moving, and Space, which chooses here and starts the timer elsewhere.
      for (const key of ["d", "ArrowDown", " "]) press(key);
      expect(onWindowKey).not.toHaveBeenCalled();
    } finally {
      window.removeEventListener("keydown", onWindowKey);
    }
  });
});

describe("SelectBox's tooltip", () => {
  it("shows the chosen entry over the box, not as the list's own description", () => {
    render(<ActionList onChoose={() => {}} />);
    const list = screen.getByRole("combobox", { name: "Lista" });
    fireEvent.change(list, { target: { value: "c" } });
    expect(list.closest("[title]")).toHaveAttribute("title", "Tercero");
    expect(list).toHaveAccessibleDescription("");
  });
});
