// Holds the stored global play/pause shortcut registered while the document
// is loaded and the setting is on.
import { useEffect } from "react";
import { systemBridge } from "../host/bridges/systemBridge";
import { defaultGlobalPlayPauseShortcut } from "../model/defaults";
import { useDataStore } from "../state/dataStore";

export function acceleratorFor(stored: unknown): string {
  return typeof stored === "string" && stored !== "" ? stored : defaultGlobalPlayPauseShortcut;
}

// Whether this load of the page has cleared what an earlier load left
// registered in the host. The registration outlives a reload (as after an
// import), and the page may hold its document before its first render, so
// its first registration would find the key still held by the page before
// and, refused, switch the feature off.
let earlierLoadCleared = false;

function unregisterAll(): void {
  earlierLoadCleared = true;
  systemBridge.unregisterGlobalShortcut().catch(() => undefined);
}

export function useGlobalShortcutRegistration(): void {
  const isLoaded = useDataStore((state) => state.isLoaded);
  const enabled: unknown = useDataStore((state) => state.settings.enableGlobalShortcuts);
  const stored: unknown = useDataStore((state) => state.settings.globalPlayPauseShortcut);
  const updateSettings = useDataStore((state) => state.updateSettings);

  useEffect(() => {
    if (!isLoaded || !enabled) {
      unregisterAll();
      return undefined;
    }
    // Shortcut operations run in call order: this one is done before the
    // registration asks for the key.
    if (!earlierLoadCleared) unregisterAll();
    let superseded = false;
    systemBridge.registerGlobalShortcut(acceleratorFor(stored)).then(
      (result) => {
        // A shortcut that can no longer be had turns the feature off, saved,
        // so the settings show it unchecked.
        if (!result.success && !superseded) {
          updateSettings({ enableGlobalShortcuts: false }).catch(() => undefined);
        }
      },
      () => undefined,
    );
    return () => {
      superseded = true;
      unregisterAll();
    };
  }, [isLoaded, enabled, stored, updateSettings]);
}
