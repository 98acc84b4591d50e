// Shared set-up of the calendar's component tests: a fake host with an
// in-memory data folder, a document loaded into the store as at start-up,
// the wall clock fixed at a chosen local time and the native yes/no
// question answered as the test says.
import { act } from "@testing-library/react";
import { vi } from "vitest";
import { installFakeHost, type FakeHost } from "../../test/fakeHost";
import { installFakeStorage, type FakeStorage } from "../../test/fakeStorage";
import { useDataStore } from "../dataStore";
import { defaultStorageData } from "../defaults";
import type { Project, Session, Settings, StorageData, Task } from "../types";

export { localIso, project, projectA, projectB, sessionAt, sessionFor } from "../calendarFixtures";

const pristineStore = useDataStore.getState();

export interface CalendarKit {
  host: FakeHost;
  storage: FakeStorage;
  /** Questions asked through the native dialog, in order. */
  questions: string[];
  /** What the next questions are answered. */
  answerQuestions(yes: boolean): void;
  /** Sessions as the data folder holds them now. */
  storedSessions(): Session[];
}

export interface KitDocument {
  now: string;
  projects?: Project[];
  tasks?: Task[];
  sessions?: Session[];
  settings?: Partial<Settings> | Record<string, unknown>;
}

/** Fixes the clock (local wall-clock text), installs the host and loads the document. */
export async function setUpCalendar(document: KitDocument): Promise<CalendarKit> {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(document.now));
  useDataStore.setState(pristineStore, true);
  const host = installFakeHost();
  const stored: StorageData = defaultStorageData();
  stored.projects = document.projects ?? [];
  stored.tasks = document.tasks ?? [];
  stored.sessions = document.sessions ?? [];
  stored.settings = { ...stored.settings, ...document.settings } as Settings;
  const storage = installFakeStorage(host, { document: stored });
  const questions: string[] = [];
  let answer = false;
  host.handle("dialog:message", (args) => {
    questions.push(String(args.message));
    return answer;
  });
  await act(() => useDataStore.getState().loadData());
  return {
    host,
    storage,
    questions,
    answerQuestions(yes) {
      answer = yes;
    },
    storedSessions: () => (storage.document().sessions as Session[]) ?? [],
  };
}

export function tearDownCalendar(kit: CalendarKit | undefined): void {
  kit?.host.uninstall();
  vi.useRealTimers();
  useDataStore.setState(pristineStore, true);
}
