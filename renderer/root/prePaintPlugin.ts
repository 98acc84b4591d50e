// Build-time step that inlines the pre-paint appearance script into
// index.html. The script must run synchronously while the head is parsed,
// before the first paint, so it cannot be a module or an external file; it
// lives in prePaint.js so that tests can run exactly what the page runs.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Plugin } from "vite";

export const prePaintMarker = "<!-- pre-paint-appearance -->";

/** Drops whole-line comments and indentation; the script has no other comments. */
export function compactScript(source: string): string {
  return source
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "" && !line.startsWith("//"))
    .join("\n");
}

/** Puts the script in place of the marker; a page without the marker is a build error. */
export function inlinePrePaintScript(html: string, script: string): string {
  const at = html.indexOf(prePaintMarker);
  if (at < 0 || html.indexOf(prePaintMarker, at + 1) >= 0) {
    throw new Error(`index.html must hold exactly one ${prePaintMarker}`);
  }
  if (/<\/script/i.test(script)) {
    throw new Error("the pre-paint script must not contain a closing script tag");
  }
  const tag = `<script>\n${compactScript(script)}\n</script>`;
  return html.slice(0, at) + tag + html.slice(at + prePaintMarker.length);
}

export function readPrePaintScript(root: string): string {
  return readFileSync(join(root, "root", "prePaint.js"), "utf8");
}

export function prePaintAppearancePlugin(): Plugin {
  let root = process.cwd();
  return {
    name: "quillmet-pre-paint-appearance",
    configResolved(config) {
      root = config.root;
    },
    transformIndexHtml: {
      order: "pre",
      handler(html) {
        return inlinePrePaintScript(html, readPrePaintScript(root));
      },
    },
  };
}
