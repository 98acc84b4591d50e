// The page started on a long history that the host sends after the rest of
// the document: the first view is drawn from the rest, the history is read
// only once that view has been drawn, and a tab drawn from the history
// waits for it rather than showing it empty.
import { fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { endPage, preparePage, START_MS, type Page } from "./rootTestKit";
import type { StagedStorageResponse, StorageData } from "../model/types";

let page: Page | undefined;
afterEach(() => endPage(page));

const session = (id: string, startMs: number) => ({
  id,
  projectId: "proj-deepwork",
  startedAt: new Date(startMs).toISOString(),
  endedAt: new Date(startMs + 3_600_000).toISOString(),
  durationSec: 3600,
  type: "pomodoro",
});

it("draws the first view before the history, reads it once drawn, and holds the tabs drawn from it", async () => {
  page = await preparePage();
  const history = [session("s-1", START_MS - 2 * 3_600_000)];
  const { storageBridge } = await import("../host/bridges/storageBridge");
  // The calendar's script in hand, so that only the history can hold it up.
  await import("../views/calendar/CalendarView");
  let listWanted = false;
  let deliver: (list: unknown[]) => void = () => undefined;
  vi.spyOn(storageBridge, "getStorageDataInStages").mockImplementation(
    async (beforeListRead): Promise<StagedStorageResponse> => {
      const response = await storageBridge.getStorageData();
      const list = beforeListRead().then(() => {
        listWanted = true;
        return new Promise<unknown[]>((resolve) => (deliver = resolve));
      });
      delete (response.data as Partial<StorageData>).sessions;
      return { response, later: { key: "sessions", list } };
    },
  );
  render(<page.App />);
  await page.flush();
  expect(screen.getByRole("button", { name: "Modo foco" })).toBeInTheDocument();
  expect(screen.getByRole("progressbar", { name: "Meta Diaria" })).toHaveAttribute(
    "aria-busy",
    "true",
  );
  // Read a moment after the first view's frame, not before.
  expect(listWanted).toBe(false);
  await page.flush(300);
  expect(listWanted).toBe(true);

  const nav = screen.getByRole("navigation");
  fireEvent.click(within(nav).getByRole("button", { name: /Calendario/ }));
  await page.flush(100);
  expect(screen.queryByRole("heading", { name: "Diciembre 2026" })).toBeNull();
  expect(screen.getByRole("button", { name: "Modo foco" })).toBeInTheDocument();

  deliver(history);
  await page.flush(100);
  expect(screen.getByRole("heading", { name: "Diciembre 2026" })).toBeInTheDocument();
  expect(page.useDataStore.getState()).toMatchObject({ pendingList: null, sessions: history });
});
