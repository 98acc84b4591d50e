import clsx from "clsx";
import { ChevronDown } from "lucide-react";
import { useLayoutEffect, useRef, type SelectHTMLAttributes } from "react";

export interface SelectBoxOption {
  value: string;
  label: string;
}

export interface SelectBoxProps extends SelectHTMLAttributes<HTMLSelectElement> {
  /** Classes of the wrapper, which sizes the box. */
  boxClassName?: string;
  /** The entries, when they are not given as children. */
  options?: readonly SelectBoxOption[];
}

/**
 * A drop-down list drawn by the page rather than by the toolkit, whose own
 * light control would stand out on the dark themes; the arrow is drawn
 * over its right end.
 */
export function SelectBox({ boxClassName, className, options, children, ...rest }: SelectBoxProps) {
  const select = useRef<HTMLSelectElement>(null);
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
