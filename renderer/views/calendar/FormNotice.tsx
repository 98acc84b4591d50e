import clsx from "clsx";
import { TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";

export interface FormNoticeProps {
  tone: "error" | "warning";
  children: ReactNode;
}

/** A line at the top of a form: an error (rose) or a warning (amber). */
export function FormNotice({ tone, children }: FormNoticeProps) {
  return (
    <div
      role={tone === "error" ? "alert" : "status"}
      className={clsx(
        "flex items-start gap-2 rounded-xl border px-3 py-2 text-sm mb-3",
        tone === "error"
          ? "bg-rose-500/10 border-rose-500/30 text-rose-300"
          : "bg-amber-400/10 border-amber-400/30 text-amber-300",
      )}
    >
      <TriangleAlert aria-hidden="true" className="w-4 h-4 mt-0.5 shrink-0" />
      <div>{children}</div>
    </div>
  );
}
