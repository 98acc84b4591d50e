import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { themeIds } from "../kit/themes";
import {
  compactScript,
  inlinePrePaintScript,
  prePaintMarker,
  readPrePaintScript,
} from "./prePaintPlugin";

// The folder of index.html, where the build runs.
const rendererRoot = join(import.meta.dirname, "..");
const sourceHtml = readFileSync(join(rendererRoot, "index.html"), "utf8");
const builtHtml = inlinePrePaintScript(sourceHtml, readPrePaintScript(rendererRoot));
const builtPage = new DOMParser().parseFromString(builtHtml, "text/html");
const inlineScript = builtPage.head.querySelector("script:not([src])")?.textContent ?? "";

const storageKey = "quillmet.appearance";

/** Runs the script exactly as the built page holds it. */
function runPrePaint(): void {
  new Function(inlineScript)();
}

function setSystemScheme(dark: boolean): void {
  window.matchMedia = vi.fn((query: string) => ({
    matches: query === "(prefers-color-scheme: dark)" ? dark : false,
    media: query,
  })) as unknown as typeof window.matchMedia;
}

function resetDocumentElement(): void {
  const root = document.documentElement;
  root.className = "dark";
  root.removeAttribute("data-color-theme");
  root.removeAttribute("style");
}

describe("the pre-paint appearance script", () => {
  const originalMatchMedia = window.matchMedia;

  beforeEach(() => {
    resetDocumentElement();
    window.localStorage.clear();
  });

  afterEach(() => {
    vi.restoreAllMocks();
    window.matchMedia = originalMatchMedia;
    resetDocumentElement();
    window.localStorage.clear();
  });

  // stored: the text under the key (null: nothing stored); systemDark: the
  // system colour scheme; then the expected theme attribute and mode class.
  const cases: {
    name: string;
    stored: string | null;
    systemDark: boolean;
    theme: string;
    mode: string;
  }[] = [
    {
      name: "nothing stored, dark system",
      stored: null,
      systemDark: true,
      theme: "aurora",
      mode: "dark",
    },
    {
      name: "nothing stored, light system",
      stored: null,
      systemDark: false,
      theme: "aurora",
      mode: "light",
    },
    {
      name: "oled overrides a light mode",
      stored: '{"theme":"light","colorTheme":"oled"}',
      systemDark: false,
      theme: "oled",
      mode: "dark",
    },
    {
      name: "aero without a mode follows a light system",
      stored: '{"colorTheme":"lumivale-aero"}',
      systemDark: false,
      theme: "lumivale-aero",
      mode: "light",
    },
    {
      name: "aero without a mode follows a dark system",
      stored: '{"colorTheme":"lumivale-aero"}',
      systemDark: true,
      theme: "lumivale-aero",
      mode: "dark",
    },
    {
      name: "unknown theme id keeps the stored mode",
      stored: '{"theme":"light","colorTheme":"sunset"}',
      systemDark: true,
      theme: "aurora",
      mode: "light",
    },
    {
      name: "theme ids match exactly",
      stored: '{"theme":"dark","colorTheme":"OLED"}',
      systemDark: false,
      theme: "aurora",
      mode: "dark",
    },
    {
      name: "a non-text theme id",
      stored: '{"theme":"dark","colorTheme":7}',
      systemDark: false,
      theme: "aurora",
      mode: "dark",
    },
    {
      name: "system mode follows the system",
      stored: '{"theme":"system","colorTheme":"aurora"}',
      systemDark: false,
      theme: "aurora",
      mode: "light",
    },
    {
      name: "an unknown mode follows the system",
      stored: '{"theme":"sepia","colorTheme":"aurora"}',
      systemDark: true,
      theme: "aurora",
      mode: "dark",
    },
    {
      name: "a JSON value that is no object reads as empty",
      stored: "42",
      systemDark: false,
      theme: "aurora",
      mode: "light",
    },
  ];

  it.each(cases)("$name", ({ stored, systemDark, theme, mode }) => {
    if (stored !== null) window.localStorage.setItem(storageKey, stored);
    setSystemScheme(systemDark);
    document.documentElement.classList.add("stale");

    runPrePaint();

    const root = document.documentElement;
    expect(root.getAttribute("data-color-theme")).toBe(theme);
    expect(root.className).toBe(mode);
    expect(root.style.visibility).toBe("hidden");
  });

  // Each of these fails before the document element is touched, so the page
  // keeps its initial state and becomes usable without a theme attribute.
  const failures: { name: string; prepare: () => void }[] = [
    {
      name: "text that is not JSON",
      prepare: () => window.localStorage.setItem(storageKey, "{theme:"),
    },
    {
      name: "a JSON null, whose fields cannot be read",
      prepare: () => window.localStorage.setItem(storageKey, "null"),
    },
    {
      name: "storage that is not available",
      prepare: () =>
        vi.spyOn(window, "localStorage", "get").mockImplementation(() => {
          throw new DOMException("denied", "SecurityError");
        }),
    },
    {
      name: "no colour-scheme query",
      prepare: () => {
        window.matchMedia = undefined as unknown as typeof window.matchMedia;
      },
    },
  ];

  it.each(failures)("ends silently on $name", ({ prepare }) => {
    setSystemScheme(false);
    prepare();

    expect(runPrePaint).not.toThrow();

    const root = document.documentElement;
    expect(root.className).toBe("dark");
    expect(root.hasAttribute("data-color-theme")).toBe(false);
    expect(root.style.visibility).toBe("");
  });

  it("keeps the same theme ids as the theme table", () => {
    const match = /var themeIds = (\[[^\]]*\]);/.exec(inlineScript);
    expect(match).not.toBeNull();
    expect(JSON.parse(match![1])).toEqual([...themeIds]);
  });
});

describe("the start page", () => {
  it("holds the document's items in order, the pre-paint script before the module", () => {
    const root = builtPage.documentElement;
    expect(root.getAttribute("lang")).toBe("es");
    expect(root.className).toBe("dark");

    const head = [...builtPage.head.children].map(
      (element) => element.outerHTML.split(">")[0] + ">",
    );
    expect(head).toEqual([
      '<meta charset="UTF-8">',
      '<meta name="viewport" content="width=device-width, initial-scale=1.0">',
      '<link rel="icon" type="image/svg+xml" href="./quillmet-logo.svg">',
      "<title>",
      "<script>",
      '<script type="module" src="/root/main.tsx">',
    ]);
    expect(builtPage.title).toBe("Quillmet");

    expect(builtPage.body.className).toBe(
      "bg-slate-950 text-slate-100 antialiased select-none overflow-hidden m-0 p-0 font-sans",
    );
    const children = [...builtPage.body.children];
    expect(children.map((element) => element.id)).toEqual(["root"]);
    expect(children[0].childNodes).toHaveLength(0);
  });

  it("inlines the script without its comments or indentation", () => {
    expect(inlineScript.trim()).toBe(compactScript(readPrePaintScript(rendererRoot)));
    expect(inlineScript).not.toMatch(/^\s*\/\//m);
    expect(builtHtml).not.toContain(prePaintMarker);
  });

  it("refuses a page without exactly one marker and a script that would close its tag", () => {
    expect(() => inlinePrePaintScript("<head></head>", "void 0;")).toThrow(/exactly one/);
    expect(() => inlinePrePaintScript(prePaintMarker + prePaintMarker, "void 0;")).toThrow(
      /exactly one/,
    );
    expect(() => inlinePrePaintScript(prePaintMarker, 'var s = "</script>";')).toThrow(
      /closing script tag/,
    );
  });
});
