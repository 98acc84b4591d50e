import { useCallback, useEffect, useRef, useState } from "react";
import { systemBridge } from "../../host/bridges/systemBridge";
import { useDataStore } from "../../state/dataStore";
import { launchChangeErrorText, launchChangedText } from "./launchOnStartup";
import type { SettingsNotices } from "./settingsNotices";

/**
 * The start-with-the-session switch. It shows what the desktop's autostart
 * entry says when the view opens (the stored setting until that answer), so
 * the box never claims a registration that is not there; a change goes to
 * the shell first and is stored only once the shell has made it.
 */
export function useLaunchOnStartup({ showSuccess, showError }: SettingsNotices) {
  const stored = useDataStore((state) => state.settings.launchOnStartup) === true;
  const updateSettings = useDataStore((state) => state.updateSettings);
  const [registered, setRegistered] = useState<boolean | null>(null);
  const [changing, setChanging] = useState(false);
  // An answer that arrives after the user changed the switch is older news.
  const changedByUser = useRef(false);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    systemBridge.isLaunchOnStartupEnabled().then(
      (enabled) => {
        if (mounted.current && !changedByUser.current) setRegistered(enabled);
      },
      () => undefined, // The stored setting is shown instead.
    );
    return () => {
      mounted.current = false;
    };
  }, []);

  const change = useCallback(
    async (enabled: boolean) => {
      changedByUser.current = true;
      setChanging(true);
      try {
        await systemBridge.setLaunchOnStartup(enabled);
        if (mounted.current) setRegistered(enabled);
        await updateSettings({ launchOnStartup: enabled });
        showSuccess(launchChangedText(enabled));
      } catch (error) {
        showError(launchChangeErrorText(error));
      } finally {
        if (mounted.current) setChanging(false);
      }
    },
    [updateSettings, showSuccess, showError],
  );

  return { checked: registered ?? stored, changing, change };
}
