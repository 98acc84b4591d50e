// Follows the system's light or dark setting while the mode is "system".
import { useEffect } from "react";
import { applyTheme } from "../kit/themes";
import { setModeClass, themeIdFor } from "../kit/appearance";
import { subscribe } from "../host/bridges/subscription";
import { systemBridge } from "../host/bridges/systemBridge";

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
