// The chart colours of the active theme. Chart parts are drawn as SVG
// attributes, where style variables are not read, so the variables' values
// are read from the document and read again whenever the theme changes
// (the page shell rewrites the root element's style and attributes then).
import { useEffect, useState } from "react";

export interface ThemeColors {
  chart1: string;
  chart2: string;
  textMuted: string;
  accentPrimary: string;
}

// The stylesheet's own values, for a document that has no theme applied yet.
const fallback: ThemeColors = {
  chart1: "#8B5CF6",
  chart2: "#06B6D4",
  textMuted: "rgba(255, 255, 255, 0.45)",
  accentPrimary: "#8B5CF6",
};

const variables: Record<keyof ThemeColors, string> = {
  chart1: "--chart-1",
  chart2: "--chart-2",
  textMuted: "--text-muted",
  accentPrimary: "--accent-primary",
};

function readColors(): ThemeColors {
  const style = getComputedStyle(document.documentElement);
  const colors = { ...fallback };
  for (const key of Object.keys(variables) as (keyof ThemeColors)[]) {
    const value = style.getPropertyValue(variables[key]).trim();
    if (value) colors[key] = value;
  }
  return colors;
}

function sameColors(a: ThemeColors, b: ThemeColors): boolean {
  return (Object.keys(variables) as (keyof ThemeColors)[]).every((key) => a[key] === b[key]);
}

export function useThemeColors(): ThemeColors {
  const [colors, setColors] = useState(readColors);
  useEffect(() => {
    const update = () =>
      setColors((current) => {
        const next = readColors();
        return sameColors(current, next) ? current : next;
      });
    const observer = new MutationObserver(update);
    observer.observe(document.documentElement, {
      attributes: true,
      attributeFilter: ["style", "class", "data-color-theme"],
    });
    update();
    return () => observer.disconnect();
  }, []);
  return colors;
}
