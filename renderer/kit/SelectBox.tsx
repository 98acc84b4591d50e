import clsx from "clsx";
import { ChevronDown } from "lucide-react";
import {
  useCallback,
  useLayoutEffect,
  useRef,
  useState,
  type ChangeEvent,
  type FocusEvent,
  type KeyboardEvent,
  type MouseEvent,
  type RefObject,
  type SelectHTMLAttributes,
} from "react";
import { GroupedListPopup, type ListPopupGroup } from "./GroupedListPopup";

export interface SelectBoxOption {
  value: string;
  label: string;
}

export interface SelectBoxProps extends SelectHTMLAttributes<HTMLSelectElement> {
  /** Classes of the wrapper, which sizes the box. */
  boxClassName?: string;
  /** The entries, when they are not given as children. */
  options?: readonly SelectBoxOption[];
  /**
   * Entries under group headers, after the other entries: their open list is
   * drawn by the page, where only the entries are stops for the keyboard
   * and a screen reader, never a header.
   */
  groups?: readonly ListPopupGroup[];
  /**
   * For a list whose choice is an action (it records something, or changes
   * the running phase): called only for a deliberate choice, made in the
   * open list, by a click, or by Return after the arrows or typing moved
   * through the closed list. Moving alone only shows the entry, and
   * leaving the list or Escape puts its value back.
   */
  onChoose?: (value: string) => void;
}

/** The entry the keys have moved to in the closed list, not chosen yet. */
function useDeliberateChoice(
  value: SelectHTMLAttributes<HTMLSelectElement>["value"],
  onChoose: ((value: string) => void) | undefined,
  props: SelectHTMLAttributes<HTMLSelectElement>,
) {
  const [browsed, setBrowsed] = useState<string | null>(null);
  // Set while the page handles a key press: a change made meanwhile is the
  // key's moving through the closed list. The open list is the toolkit's,
  // and its keys never reach the page.
  const keyed = useRef(false);
  if (!onChoose) return {};
  return {
    value: browsed ?? value,
    onKeyDown(event: KeyboardEvent<HTMLSelectElement>) {
      props.onKeyDown?.(event);
      if (browsed !== null && (event.key === "Enter" || event.key === "Escape")) {
        event.preventDefault();
        event.stopPropagation();
        setBrowsed(null);
        if (event.key === "Enter") onChoose(browsed);
        return;
      }
      keyed.current = true;
      window.setTimeout(() => {
        keyed.current = false;
      });
    },
    onChange(event: ChangeEvent<HTMLSelectElement>) {
      const chosen = event.target.value;
      if (keyed.current) {
        setBrowsed(chosen === String(value) ? null : chosen);
        return;
      }
      setBrowsed(null);
      onChoose(chosen);
    },
    onBlur(event: FocusEvent<HTMLSelectElement>) {
      props.onBlur?.(event);
      setBrowsed(null);
    },
  };
}

/** Makes `value` the list's choice as the toolkit's popup does: the list changes, then tells its `onChange`. */
function chooseInList(list: HTMLSelectElement | null, value: string) {
  if (!list) return;
  list.value = value;
  list.dispatchEvent(new Event("change", { bubbles: true }));
}

// The keys that open a closed list, as the toolkit's list opens.
const opensList = (event: KeyboardEvent) =>
  event.key === " " ||
  event.key === "F4" ||
  (event.altKey && (event.key === "ArrowDown" || event.key === "ArrowUp"));

/**
 * The page's own open list in place of the toolkit's, when `drawn`: the
 * press or the keys that would open the toolkit's open this one, and the
 * list gets the focus back when it closes (unless the focus went elsewhere).
 */
function useDrawnPopup(
  select: RefObject<HTMLSelectElement>,
  drawn: boolean,
  onKeyDown: ((event: KeyboardEvent<HTMLSelectElement>) => void) | undefined,
) {
  const [open, setOpen] = useState(false);
  const close = useCallback(
    (keepFocus: boolean) => {
      setOpen(false);
      if (!keepFocus) select.current?.focus();
    },
    [select],
  );
  if (!drawn) return { open: false, close, handlers: {} };
  return {
    open,
    close,
    handlers: {
      onMouseDown(event: MouseEvent<HTMLSelectElement>) {
        if (event.button !== 0) return;
        event.preventDefault();
        // A press on the list while it is open closes it: taking the focus
        // back closes it first, and it is not opened again.
        const wasOpen = open;
        select.current?.focus();
        setOpen(!wasOpen);
      },
      onKeyDown(event: KeyboardEvent<HTMLSelectElement>) {
        // Return chooses what the arrows moved to, if anything; else it opens.
        if (!opensList(event)) onKeyDown?.(event);
        if (event.defaultPrevented || !(opensList(event) || event.key === "Enter")) return;
        event.preventDefault();
        event.stopPropagation();
        setOpen(true);
      },
    },
  };
}

/**
 * A drop-down list drawn by the page rather than by the toolkit, whose own
 * light control would stand out on the dark themes; the arrow is drawn
 * over its right end.
 */
export function SelectBox({
  boxClassName,
  className,
  options,
  groups,
  onChoose,
  children,
  ...rest
}: SelectBoxProps) {
  const select = useRef<HTMLSelectElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const choice = useDeliberateChoice(rest.value, onChoose, rest);
  const popup = useDrawnPopup(select, groups !== undefined, choice.onKeyDown ?? rest.onKeyDown);
  // A box narrower than its chosen entry cuts it ("Tesis docto"): the whole
  // entry is its tooltip, unless the caller gives one of its own. The box
  // holds it, not the list: the engine would give the list's own title to a
  // screen reader as its description and never tell it changed, so after a
  // choice it would read the entry chosen before.
  useLayoutEffect(() => {
    const element = select.current;
    if (!element || !box.current || rest.title !== undefined) return;
    const chosen = element.selectedOptions[0]?.text ?? "";
    if (box.current.title !== chosen) box.current.title = chosen;
  });
  return (
    <div ref={box} className={clsx("relative min-w-0", boxClassName)}>
      <select
        ref={select}
        {...rest}
        {...choice}
        {...popup.handlers}
        className={clsx("appearance-none w-full pr-8 text-ellipsis", className)}
      >
        {options?.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
        {children}
        {groups?.map((group) => (
          <optgroup key={group.label} label={group.label}>
            {group.options.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </optgroup>
        ))}
      </select>
      {popup.open && select.current && groups && (
        <GroupedListPopup
          anchor={select.current}
          groups={groups}
          value={String(choice.value ?? rest.value ?? "")}
          onChoose={(value) => {
            popup.close(false);
            if (onChoose) onChoose(value);
            else chooseInList(select.current, value);
          }}
          onClose={popup.close}
        />
      )}
      <ChevronDown
        aria-hidden="true"
        className="select-box-arrow pointer-events-none absolute right-2.5 top-1/2 -translate-y-1/2 w-4 h-4 text-slate-400"
      />
    </div>
  );
}
