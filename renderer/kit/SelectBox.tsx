import clsx from "clsx";
import { ChevronDown } from "lucide-react";
import {
  useLayoutEffect,
  useRef,
  useState,
  type ChangeEvent,
  type FocusEvent,
  type KeyboardEvent,
  type SelectHTMLAttributes,
} from "react";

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

/**
 * A drop-down list drawn by the page rather than by the toolkit, whose own
 * light control would stand out on the dark themes; the arrow is drawn
 * over its right end.
 */
export function SelectBox({
  boxClassName,
  className,
  options,
  onChoose,
  children,
  ...rest
}: SelectBoxProps) {
  const select = useRef<HTMLSelectElement>(null);
  const choice = useDeliberateChoice(rest.value, onChoose, rest);
  // A box narrower than its chosen entry cuts it ("Tesis docto"): the whole
  // entry is its tooltip, unless the caller gives one of its own.
  useLayoutEffect(() => {
    const element = select.current;
    if (!element || rest.title !== undefined) return;
    const chosen = element.selectedOptions[0]?.text ?? "";
    if (element.title !== chosen) element.title = chosen;
  });
  return (
    <div className={clsx("relative min-w-0", boxClassName)}>
      <select
        ref={select}
        {...rest}
        {...choice}
        className={clsx("appearance-none w-full pr-8 text-ellipsis", className)}
      >
        {options?.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
        {children}
      </select>
      <ChevronDown
        aria-hidden="true"
        className="select-box-arrow pointer-events-none absolute right-2.5 top-1/2 -translate-y-1/2 w-4 h-4 text-slate-400"
      />
    </div>
  );
}
