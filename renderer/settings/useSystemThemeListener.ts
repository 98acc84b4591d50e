// Follows the system's light or dark setting while the mode is "system".
import { useEffect } from "react";
import { applyTheme } from "../app/themes";
import { setModeClass, themeIdFor } from "../app/appearance";
import { subscribe } from "../app/bridges/subscription";
import { systemBridge } from "../app/bridges/systemBridge";

export function useSystemThemeListener(theme: unknown, colorTheme: unknown): void {
  useEffect(
    () =>
      subscribe(systemBridge.onThemeChanged, (isDark) => {
        if (theme !== "system" || colorTheme === "oled") return;
        const mode = isDark ? "dark" : "light";
        setModeClass(mode);
        // Not remembered: the stored choice is still "system".
        applyTheme(themeIdFor(colorTheme), mode);
      }),
    [theme, colorTheme],
  );
}
