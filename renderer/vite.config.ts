import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { prePaintAppearancePlugin } from "./root/prePaintPlugin";

// The host embeds whatever lands in the output folder (every file there, the
// views' own scripts included). The program's build names a folder of its own
// with --outDir; a plain `vite build` writes dist/renderer.
export default defineConfig({
  base: "./",
  root: fileURLToPath(new URL(".", import.meta.url)),
  plugins: [react(), prePaintAppearancePlugin()],
  build: {
    outDir: fileURLToPath(new URL("../dist/renderer", import.meta.url)),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
  },
});
