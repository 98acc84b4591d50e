import clsx from "clsx";
import { CircleCheck, TriangleAlert } from "lucide-react";
import type { SettingsNotice } from "./settingsNotices";

/**
 * The settings view's notice: green for a success, red for an error. It is
 * always drawn over the content, on a solid panel so it reads on anything.
 */
export interface SettingsNoticeBannerProps {
  notice: SettingsNotice | null;
}

export function SettingsNoticeBanner({ notice }: SettingsNoticeBannerProps) {
  // The live region stays in place so screen readers hear each new notice.
  return (
    <div aria-live="polite" className="min-w-0 max-w-md">
      {notice && (
        <div
          role={notice.kind === "error" ? "alert" : "status"}
          className={clsx(
            "flex items-start gap-2 rounded-xl px-4 py-2.5 text-sm font-medium border break-words",
            "glass-strong shadow-xl",
            notice.kind === "error"
              ? "bg-rose-500/10 border-rose-500/30 text-rose-300"
              : "bg-emerald-500/10 border-emerald-500/30 text-emerald-300",
          )}
        >
          {notice.kind === "error" ? (
            <TriangleAlert aria-hidden="true" className="w-4 h-4 mt-0.5 shrink-0" />
          ) : (
            <CircleCheck aria-hidden="true" className="w-4 h-4 mt-0.5 shrink-0" />
          )}
          <div className="min-w-0">{notice.text}</div>
        </div>
      )}
    </div>
  );
}
