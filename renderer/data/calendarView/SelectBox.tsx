import clsx from "clsx";
import { ChevronDown } from "lucide-react";
import type { SelectHTMLAttributes } from "react";

export interface SelectBoxProps extends SelectHTMLAttributes<HTMLSelectElement> {
  /** Classes of the wrapper, which sizes the box. */
  boxClassName?: string;
}

/**
 * A drop-down list drawn by the page rather than by the toolkit, whose own
 * light control would stand out on the dark themes; the arrow is drawn
 * over its right end.
 */
export function SelectBox({ boxClassName, className, children, ...rest }: SelectBoxProps) {
  return (
    <div className={clsx("relative min-w-0", boxClassName)}>
      <select {...rest} className={clsx("appearance-none w-full pr-8", className)}>
        {children}
      </select>
      <ChevronDown
        aria-hidden="true"
        className="pointer-events-none absolute right-2.5 top-1/2 -translate-y-1/2 w-4 h-4 text-slate-400"
      />
    </div>
  );
}
