// The mini window shows the main window's colour theme and light or dark
// mode, as its latest snapshot reports them. OLED is always dark, and a theme
// this page does not know is shown as Aurora.
import type { MiniSnapshot } from "../../model/messages";
import { isThemeId, type ColorMode, type ThemeId } from "../../kit/themes";

export interface MiniAppearance {
  themeId: ThemeId;
  mode: ColorMode;
}

export function miniAppearanceFor(
  snapshot: Pick<MiniSnapshot, "colorTheme" | "mode">,
): MiniAppearance {
  const themeId: ThemeId = isThemeId(snapshot.colorTheme) ? snapshot.colorTheme : "aurora";
  const mode: ColorMode =
    snapshot.colorTheme === "oled" || snapshot.mode !== "light" ? "dark" : "light";
  return { themeId, mode };
}
