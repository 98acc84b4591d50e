// The look the three statistics charts share: margins, axis labels and the
// tooltip box, all in the theme's colours.
import type { CSSProperties } from "react";

export const chartMargin = { top: 10, right: 10, bottom: 0, left: -20 };

export function axisTick(textMuted: string) {
  return { fill: textMuted, fontSize: 10 };
}

export const tooltipBoxStyle: CSSProperties = {
  backgroundColor: "var(--tooltip-bg)",
  border: "1px solid var(--glass-border)",
  borderRadius: 12,
  color: "var(--text-primary)",
  fontSize: 11,
};

export const tooltipTextStyle: CSSProperties = { color: "var(--text-primary)" };

/** An identifier for an SVG gradient, unique per chart and usable in url(#…). */
export function gradientId(reactId: string, name: string): string {
  return `${name}-${reactId.replace(/[^a-zA-Z0-9_-]/g, "")}`;
}
