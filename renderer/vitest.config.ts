import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);

export default defineConfig({
  plugins: [react()],
  resolve: {
    alias: {
      // The icon library's modules build is one file per icon, some four
      // thousand, which Node reads anew for each test file; its CommonJS build
      // is the same icons in one file, and loads several times sooner.
      "lucide-react": require.resolve("lucide-react"),
    },
  },
  css: {
    // No test processes the style sheets through the build (the ones that
    // read them read the files), so the build's PostCSS plugins, Tailwind
    // with its scan of the sources, are not loaded at all.
    postcss: {},
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./test/setup.ts"],
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**"],
    restoreMocks: true,
    // Globals a test stubbed (fetch, Worker) are put back after it, whether
    // or not its own hooks do.
    unstubGlobals: true,
    // Suites that load fresh modules per test take seconds on a loaded
    // two-core machine; a slow run must not read as a failure.
    testTimeout: 30_000,
    hookTimeout: 30_000,
    benchmark: { include: ["bench/**/*.bench.{ts,tsx}"] },
  },
});
