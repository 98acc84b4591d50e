// Shared set-up of the calendar's component tests: a fake host with an
// in-memory data folder, a document loaded into the store as at start-up,
// the wall clock fixed at a chosen local time and the native yes/no
// question answered as the test says. A file that imports the kit gets the
// store, the host and the clock back after each of its tests.
import { act } from "@testing-library/react";
import { afterEach, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../../test/fakeHost";
import { installFakeStorage, type FakeStorage } from "../../test/fakeStorage";
import { useDataStore } from "../../state/dataStore";
import { defaultStorageData } from "../../model/defaults";
import type { Project, Session, Settings, StorageData, Task } from "../../model/types";

export {
  localIso,
  project,
  projectA,
  projectB,
  sessionAt,
  sessionFor,
  task,
} from "../../model/calendar/calendarFixtures";

const pristineStore = useDataStore.getState();

let current: CalendarKit | undefined;

afterEach(() => tearDownCalendar());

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
  current = {
    host,
    storage,
    questions,
    answerQuestions(yes) {
      answer = yes;
    },
    storedSessions: () => (storage.document().sessions as Session[]) ?? [],
  };
  return current;
}

/** The kit of the running test. */
export function calendarKit(): CalendarKit {
  if (!current) throw new Error("setUpCalendar has not run in this test");
  return current;
}

/** Ends the running test's kit; a test that sets up twice ends the first itself. */
export function tearDownCalendar(): void {
  current?.host.uninstall();
  current = undefined;
  vi.useRealTimers();
  useDataStore.setState(pristineStore, true);
}
