// The tabs of the settings view, in the order of its tab bar.
import {
  Database,
  Keyboard,
  Palette,
  ShieldAlert,
  SlidersHorizontal,
  Target,
  Timer,
  type LucideIcon,
} from "lucide-react";

export type SettingsTabId =
  "general" | "timer" | "goals" | "appearance" | "shortcuts" | "distractions" | "data";

export interface SettingsTab {
  id: SettingsTabId;
  label: string;
  icon: LucideIcon;
}

export const settingsTabs: readonly SettingsTab[] = [
  { id: "general", label: "General", icon: SlidersHorizontal },
  { id: "timer", label: "Temporizador", icon: Timer },
  { id: "goals", label: "Objetivos", icon: Target },
  { id: "appearance", label: "Apariencia", icon: Palette },
  { id: "shortcuts", label: "Atajos de Teclado", icon: Keyboard },
  { id: "distractions", label: "Avisos de distracción", icon: ShieldAlert },
  { id: "data", label: "Datos & Respaldo", icon: Database },
];

export const initialSettingsTab: SettingsTabId = "general";
