import { useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";

export interface ListPopupOption {
  value: string;
  label: string;
}

export interface ListPopupGroup {
  label: string;
  options: readonly ListPopupOption[];
}

export interface GroupedListPopupProps {
  /** The list the popup opens from: it is placed under it and named as it is. */
  anchor: HTMLSelectElement;
  groups: readonly ListPopupGroup[];
  /** The entry the keyboard starts on, when it is one of the groups'. */
  value: string;
  onChoose: (value: string) => void;
  /** Closed without a choice; `keepFocus` when the focus went elsewhere by itself. */
  onClose: (keepFocus: boolean) => void;
}

// The keys that move through the entries: from the entry at `index` of
// `count`, the one they go to.
const moves: Record<string, (index: number, count: number) => number> = {
  ArrowDown: (index, count) => Math.min(index + 1, count - 1),
  ArrowUp: (index) => Math.max(index - 1, 0),
  Home: () => 0,
  End: (_index, count) => count - 1,
  PageDown: (index, count) => Math.min(index + 5, count - 1),
  PageUp: (index) => Math.max(index - 5, 0),
};

interface Place {
  left: number;
  minWidth: number;
  top?: number;
  bottom?: number;
  maxHeight: number;
}

/** Under the list where it fits, else over it, never past the window's edge. */
function placeUnder(anchor: HTMLElement): Place {
  const box = anchor.getBoundingClientRect();
  const below = window.innerHeight - box.bottom - 8;
  const above = box.top - 8;
  const common = { left: box.left, minWidth: box.width };
  return below >= 160 || below >= above
    ? { ...common, top: box.bottom + 4, maxHeight: below }
    : { ...common, bottom: window.innerHeight - box.top + 4, maxHeight: above };
}

/**
 * The open list of a drop-down whose entries stand under group headers,
 * drawn by the page. The toolkit's own popup makes each header a row the
 * keyboard and a screen reader stop on, where Return does nothing; here only
 * the entries take the focus, each inside a group named by its header.
 * Return, Space or a click chooses; Escape and Tab close it.
 */
export function GroupedListPopup({
  anchor,
  groups,
  value,
  onChoose,
  onClose,
}: GroupedListPopupProps) {
  const list = useRef<HTMLDivElement>(null);
  const [place] = useState(() => placeUnder(anchor));
  const values = groups.flatMap((group) => group.options.map((option) => option.value));

  const entries = () => [...(list.current?.querySelectorAll<HTMLElement>('[role="option"]') ?? [])];

  useLayoutEffect(() => {
    const start = Math.max(values.indexOf(value), 0);
    entries()[start]?.focus();
    // The keyboard is placed once, as the list opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useLayoutEffect(() => {
    // The list stays where it opened: a window that changes size or a page
    // that scrolls under it closes it, as the toolkit's popup does.
    const close = (event: Event) => {
      if (event.target instanceof Node && list.current?.contains(event.target)) return;
      onClose(false);
    };
    window.addEventListener("resize", close);
    window.addEventListener("scroll", close, true);
    return () => {
      window.removeEventListener("resize", close);
      window.removeEventListener("scroll", close, true);
    };
  }, [onClose]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const all = entries();
    const index = all.indexOf(document.activeElement as HTMLElement);
    const move = moves[event.key];
    if (move) {
      all[move(Math.max(index, 0), all.length)]?.focus();
    } else if (event.key === "Enter" || event.key === " ") {
      const chosen = all[index]?.dataset.value;
      if (chosen !== undefined) onChoose(chosen);
    } else if (event.key === "Escape" || event.key === "Tab" || event.code === "Tab") {
      onClose(false);
    } else if (event.key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey) {
      // Typing goes to the next entry that starts with the letter, as in a list.
      const letter = event.key.toLocaleLowerCase("es");
      const order = [...all.slice(index + 1), ...all.slice(0, index + 1)];
      order
        .find((entry) => (entry.textContent ?? "").toLocaleLowerCase("es").startsWith(letter))
        ?.focus();
    } else {
      return;
    }
    // The list's keys are its own: neither the page's shortcuts nor its Tab.
    event.preventDefault();
    event.stopPropagation();
  };

  return createPortal(
    <div
      ref={list}
      role="listbox"
      aria-label={anchor.getAttribute("aria-label") ?? undefined}
      className="list-popup fixed z-[100] overflow-y-auto rounded-lg border py-1 text-sm shadow-xl"
      style={place}
      onKeyDown={onKeyDown}
      onBlur={(event) => {
        if (!list.current?.contains(event.relatedTarget as Node | null)) onClose(true);
      }}
    >
      {groups.map((group) => (
        // The group is named by its header's words, which a screen reader
        // says as the keys enter it; the header itself is only drawn.
        <div key={group.label} role="group" aria-label={group.label}>
          <div aria-hidden="true" className="list-popup-header">
            {group.label}
          </div>
          {group.options.map((option) => (
            <div
              key={option.value}
              role="option"
              tabIndex={-1}
              aria-selected={option.value === value}
              data-value={option.value}
              className="list-popup-option"
              // The focus stays on the entry until the click chooses it.
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => onChoose(option.value)}
            >
              {option.label}
            </div>
          ))}
        </div>
      ))}
    </div>,
    document.body,
  );
}
