// What the appearance tab offers: the light or dark modes, and how the
// stored appearance reads as the current choice.
import { isThemeId, themeTable, type ThemeId } from "../../kit/themes";
import type { ThemeMode } from "../../model/types";

export interface ModeChoice {
  id: ThemeMode;
  label: string;
  line: string;
}

export const modeChoices: readonly ModeChoice[] = [
  { id: "system", label: "Sistema", line: "Detecta el sistema en vivo" },
  { id: "dark", label: "Modo Oscuro", line: "Violeta & Cian neón" },
  { id: "light", label: "Modo Claro", line: "Pasteles suaves" },
];

/** The theme the tab marks as active: the stored one, or Aurora for anything else. */
export function activeThemeId(colorTheme: unknown): ThemeId {
  return isThemeId(colorTheme) ? colorTheme : "aurora";
}

/** The preview strip of a theme card: a 125-degree gradient through its colours. */
export function previewBackground(themeId: ThemeId): string {
  return `linear-gradient(125deg, ${themeTable[themeId].preview.join(", ")})`;
}

export const oledModeNote =
  "OLED utiliza negro puro y fuerza el modo oscuro. Tu preferencia anterior de modo se conserva y volverá al cambiar a otro tema.";
export const glassModeNote =
  "El diseño glassmorphism garantiza contraste óptimo y respeta las preferencias del sistema operativo.";
