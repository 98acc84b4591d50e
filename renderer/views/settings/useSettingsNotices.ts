import { useEffect, useMemo, useRef, useState } from "react";
import { successNoticeMs, type SettingsNotice, type SettingsNotices } from "./settingsNotices";

/**
 * The notice state of one settings view. Each notice replaces the one before
 * and cancels its clearing, so an older success can never clear a newer
 * notice: every success stays its full time unless something replaces it.
 */
export function useSettingsNotices(): { notice: SettingsNotice | null; notices: SettingsNotices } {
  const [notice, setNotice] = useState<SettingsNotice | null>(null);
  const clearTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const notices = useMemo<SettingsNotices>(() => {
    const cancelClearing = () => {
      if (clearTimer.current !== null) clearTimeout(clearTimer.current);
      clearTimer.current = null;
    };
    return {
      showSuccess(text) {
        cancelClearing();
        setNotice({ kind: "success", text });
        clearTimer.current = setTimeout(() => {
          clearTimer.current = null;
          setNotice(null);
        }, successNoticeMs);
      },
      showError(text) {
        cancelClearing();
        setNotice({ kind: "error", text });
      },
    };
  }, []);

  useEffect(
    () => () => {
      if (clearTimer.current !== null) clearTimeout(clearTimer.current);
    },
    [],
  );

  return { notice, notices };
}
