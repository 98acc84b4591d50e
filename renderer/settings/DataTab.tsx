import type { SettingsTabProps } from "./settingsNotices";

/** The tab "Datos & Respaldo". */
export function DataTab(_notices: SettingsTabProps) {
  return null;
}
