import clsx from "clsx";
import { CircleCheck, TriangleAlert } from "lucide-react";
import type { SettingsNotice } from "./settingsNotices";

/**
 * The settings view's notice: green for a success, red for an error. It
 * stands below the scrolling panel, in a strip of its own while it is shown,
 * so it lies over no card and no control; it is opaque in the theme's
 * colours of the open lists.
 */
export interface SettingsNoticeBannerProps {
  notice: SettingsNotice | null;
}

export function SettingsNoticeBanner({ notice }: SettingsNoticeBannerProps) {
  // The live region stays in place so screen readers hear each new notice.
  return (
    <div aria-live="polite" className="shrink-0 min-w-0">
      {notice && (
        <div className="px-6 lg:px-8 pt-2 pb-4">
          <div
            role={notice.kind === "error" ? "alert" : "status"}
            className={clsx(
              "settings-notice max-w-6xl mx-auto flex items-start gap-2 rounded-xl px-4 py-2.5 text-sm font-medium border break-words",
              notice.kind === "error" ? "settings-notice-error" : "settings-notice-success",
            )}
          >
            {notice.kind === "error" ? (
              <TriangleAlert
                aria-hidden="true"
                className="settings-notice-icon w-4 h-4 mt-0.5 shrink-0"
              />
            ) : (
              <CircleCheck
                aria-hidden="true"
                className="settings-notice-icon w-4 h-4 mt-0.5 shrink-0"
              />
            )}
            <div className="min-w-0">{notice.text}</div>
          </div>
        </div>
      )}
    </div>
  );
}
