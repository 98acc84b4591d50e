import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach, vi } from "vitest";

// Runs after each file's own hooks, also when a test failed part-way: no page
// and no fake clock of one test is left to the next.
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});
