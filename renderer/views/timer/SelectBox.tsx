import clsx from "clsx";
import { ChevronDown } from "lucide-react";
import type { SelectHTMLAttributes } from "react";

/**
 * A list drawn by the page rather than by the toolkit: the toolkit's own
 * light box ignores the theme and shows the dark look's white text on white.
 */
export function SelectBox({
  className,
  children,
  ...rest
}: SelectHTMLAttributes<HTMLSelectElement>) {
  return (
    <span className={clsx("relative flex min-w-0", className)}>
      <select
        {...rest}
        className="appearance-none w-full min-w-0 bg-white/5 border border-white/10 rounded-lg pl-3 pr-8 py-1.5 text-sm text-white truncate cursor-pointer"
      >
        {children}
      </select>
      <ChevronDown
        aria-hidden="true"
        className="pointer-events-none absolute right-2.5 top-1/2 -translate-y-1/2 w-4 h-4 text-slate-400"
      />
    </span>
  );
}
