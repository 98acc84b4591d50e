import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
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
