// The main page opened on the timer tab against the fake host, with a chosen
// document, for the tests of the timer view and its dialogs.
import { act, render, type RenderResult } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { vi } from "vitest";
import { preparePage, START_MS, type Page, type PageOptions } from "../../root/rootTestKit";
import { defaultStorageData } from "../../model/defaults";
import type { Session, StorageData } from "../../model/types";
import type { TimerState } from "../../model/timer/types";

export { START_MS };

export type TimerPage = Page & { view: RenderResult; user: ReturnType<typeof userEvent.setup> };

/** Renders the main page with the stored document made of the defaults and `document`. */
export async function openTimerTab(
  document: Partial<StorageData> = {},
  options: PageOptions = {},
): Promise<TimerPage> {
  const page = await preparePage(options);
  const base = defaultStorageData();
  page.storage.setDocument({
    ...base,
    ...document,
    settings: { ...base.settings, ...options.settings, ...document.settings },
  });
  const view = render(<page.App />);
  await page.flush();
  // Testing Library drains its events with a zero timeout, which it advances
  // itself only where it finds Jest's fake timers; these are Vitest's.
  Object.assign(globalThis, {
    jest: { advanceTimersByTime: (ms: number) => vi.advanceTimersByTime(ms) },
  });
  const user = userEvent.setup({ advanceTimers: (ms) => vi.advanceTimersByTime(ms) });
  return { ...page, view, user };
}

/** Changes the engine's state directly, as a transition or a recovery would leave it. */
export function setTimer(page: Page, state: Partial<TimerState>): void {
  act(() => page.useTimerStore.setState(state));
}

/** A recorded work session that ends at `endMs` and lasted `durationSec`. */
export function workSession(
  id: string,
  endMs: number,
  durationSec: number,
  type: Session["type"] = "pomodoro",
): Session {
  return {
    id,
    projectId: "proj-deepwork",
    startedAt: new Date(endMs - durationSec * 1000).toISOString(),
    endedAt: new Date(endMs).toISOString(),
    durationSec,
    type,
  };
}
