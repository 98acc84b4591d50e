// The page's own defaults: the settings it lays the stored ones over, the
// values used for the settings that exist only once the user sets them, and
// the built-in records of a new installation's document (the same as the
// host's default document).
import { builtInPresetIds, builtInProjectIds } from "./ids";
import type { Preset, Project, Settings, StorageData } from "./types";

/** The seventeen settings of the default document. */
export function defaultSettings(): Settings {
  return {
    dailyGoalMin: 240,
    weeklyGoalMin: 1200,
    theme: "system",
    colorTheme: "aurora",
    sound: true,
    soundVolume: 0.8,
    soundTone: "bell",
    autoStartBreaks: false,
    autoStartWork: false,
    minimizeToTray: true,
    closeToTray: true,
    launchOnStartup: false,
    enableFocusRating: true,
    avoidedApps: [],
    avoidedWebsites: [],
    enableBlockerWarnings: false,
    focusModeHideAll: false,
  };
}

/** Used while the settings that the user has never set are absent. */
export const defaultStreakMinMinutes = 25;
export const defaultEnableGlobalShortcuts = false;
export const defaultGlobalPlayPauseShortcut = "CommandOrControl+Alt+Space";

export const projectPalette: readonly string[] = [
  "#8B5CF6",
  "#6366F1",
  "#06B6D4",
  "#10B981",
  "#F59E0B",
  "#F43F5E",
  "#EC4899",
  "#3B82F6",
];

const builtInCreatedAt = "2024-01-01T00:00:00.000Z";

/** The built-in projects; they carry no `isArchived` key. */
export function builtInProjects(): Project[] {
  return [
    { id: builtInProjectIds.deepWork, name: "Deep Work", color: "#8B5CF6" },
    { id: builtInProjectIds.coding, name: "Desarrollo & Código", color: "#06B6D4" },
    { id: builtInProjectIds.study, name: "Estudio & Lectura", color: "#10B981" },
    { id: builtInProjectIds.admin, name: "Gestión & Tareas", color: "#F59E0B" },
  ].map((project) => ({ ...project, createdAt: builtInCreatedAt }));
}

/** The built-in presets; they carry no `isCustom` key. */
export function builtInPresets(): Preset[] {
  return [
    {
      id: builtInPresetIds.classic,
      name: "Pomodoro Clásico (25/5)",
      workMin: 25,
      shortBreakMin: 5,
      longBreakMin: 15,
      cycles: 4,
    },
    {
      id: builtInPresetIds.extended,
      name: "Ultra Focus (50/10)",
      workMin: 50,
      shortBreakMin: 10,
      longBreakMin: 30,
      cycles: 3,
    },
    {
      id: builtInPresetIds.quick,
      name: "Sprint Rápido (15/3)",
      workMin: 15,
      shortBreakMin: 3,
      longBreakMin: 10,
      cycles: 4,
    },
  ];
}

/** A new installation's document, schema version 2. */
export function defaultStorageData(): StorageData {
  return {
    schemaVersion: 2,
    projects: builtInProjects(),
    tasks: [],
    sessions: [],
    presets: builtInPresets(),
    settings: defaultSettings(),
    activeTimer: null,
  };
}
