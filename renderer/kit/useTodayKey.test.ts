import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { withZone } from "../test/zone";
import { useTodayKey } from "./useTodayKey";

// A web view's timers do not count the time the machine sleeps, so the tests
// jump the clock with no timer firing, as a wake-up does.
function setVisibility(state: DocumentVisibilityState): void {
  Object.defineProperty(document, "visibilityState", { configurable: true, value: state });
}

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-03-10T22:00:00+01:00") });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  // Back to jsdom's own answer.
  delete (document as { visibilityState?: unknown }).visibilityState;
});

describe("today's date follows the clock", () => {
  const wakeUps: [string, () => void][] = [
    ["the page is shown again", () => document.dispatchEvent(new Event("visibilitychange"))],
    ["the window gets the focus", () => window.dispatchEvent(new Event("focus"))],
    ["a minute passes while shown", () => vi.advanceTimersByTime(60_000)],
  ];
  it.each(wakeUps)("after a sleep over midnight, once %s", (_when, wake) => {
    withZone("Europe/Madrid", () => {
      const { result } = renderHook(() => useTodayKey());
      expect(result.current).toBe("2026-03-10");
      vi.setSystemTime(new Date("2026-03-11T08:00:00+01:00"));
      act(wake);
      expect(result.current).toBe("2026-03-11");
    });
  });

  it("follows a change of time zone within a minute", () => {
    // 00:30 on the 11th in Madrid is 20:30 on the 10th in Santiago.
    vi.setSystemTime(new Date("2026-03-10T23:30:00Z"));
    withZone("Europe/Madrid", () => {
      const { result } = renderHook(() => useTodayKey());
      expect(result.current).toBe("2026-03-11");
      withZone("America/Santiago", () => {
        act(() => vi.advanceTimersByTime(60_000));
        expect(result.current).toBe("2026-03-10");
      });
    });
  });

  it("turns at midnight and, while hidden, waits for the page to be shown", () => {
    withZone("America/Santiago", () => {
      vi.setSystemTime(new Date("2026-03-10T23:59:30-03:00"));
      const { result } = renderHook(() => useTodayKey());
      act(() => vi.advanceTimersByTime(31_000));
      expect(result.current).toBe("2026-03-11");
      setVisibility("hidden");
      act(() => document.dispatchEvent(new Event("visibilitychange")));
      expect(vi.getTimerCount()).toBe(0);
      vi.setSystemTime(new Date("2026-03-12T09:00:00-03:00"));
      setVisibility("visible");
      act(() => document.dispatchEvent(new Event("visibilitychange")));
      expect(result.current).toBe("2026-03-12");
      expect(vi.getTimerCount()).toBe(1);
    });
  });
});
