import { DataFolderCard } from "./DataFolderCard";
import { ExportCard } from "./ExportCard";
import { ImportCard } from "./ImportCard";
import type { SettingsTabProps } from "./settingsNotices";

/** The tab "Datos & Respaldo": export, import, the data folder and the session history. */
export function DataTab(notices: SettingsTabProps) {
  return (
    <div className="grid grid-cols-1 md:grid-cols-2 gap-6 items-start">
      <ExportCard {...notices} />
      <ImportCard {...notices} />
      <DataFolderCard {...notices} />
    </div>
  );
}
