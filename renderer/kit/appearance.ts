// The page's light or dark class and its colour theme, as the root component
// and the system-mode listener keep them in step with the settings.
import { appearanceStorageKey, type AppearancePrefs } from "../model/types";
import { applyTheme, isThemeId, type ColorMode, type ThemeId } from "./themes";

/** Whether the system asks for dark colours right now. */
export function systemPrefersDark(): boolean {
  try {
    return window.matchMedia?.("(prefers-color-scheme: dark)").matches === true;
  } catch {
    return false;
  }
}

/**
 * The mode class for the settings: OLED is always dark; otherwise the chosen
 * mode, and for "system" (or anything unknown) the system's preference.
 */
export function modeFor(theme: unknown, colorTheme: unknown, prefersDark: boolean): ColorMode {
  if (colorTheme === "oled") return "dark";
  if (theme === "light") return "light";
  if (theme === "dark") return "dark";
  return prefersDark ? "dark" : "light";
}

/** Gives the html element exactly one of the classes `dark` and `light`. */
export function setModeClass(mode: ColorMode): void {
  const classes = document.documentElement.classList;
  classes.remove(mode === "dark" ? "light" : "dark");
  classes.add(mode);
}

/** The mode the html element shows now. */
export function currentModeClass(): ColorMode {
  return document.documentElement.classList.contains("light") ? "light" : "dark";
}

export function themeIdFor(colorTheme: unknown): ThemeId {
  return isThemeId(colorTheme) ? colorTheme : "aurora";
}

/**
 * Applies the settings' colour theme in the mode the html element shows (dark
 * for OLED), which also makes the page visible. Answers the theme applied.
 */
export function applyThemeFor(colorTheme: unknown): ThemeId {
  const themeId = themeIdFor(colorTheme);
  applyTheme(themeId, themeId === "oled" ? "dark" : currentModeClass());
  return themeId;
}

/** Remembers the appearance for the next start's first frame; a failure is harmless. */
export function rememberAppearance(theme: unknown, colorTheme: ThemeId): void {
  const prefs = { theme, colorTheme } as AppearancePrefs;
  try {
    window.localStorage.setItem(appearanceStorageKey, JSON.stringify(prefs));
  } catch {
    // Only the first frame of the next start depends on it.
  }
}
