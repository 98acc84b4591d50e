// The views that read the whole history, drawn at 100,000 sessions as the
// user meets them: the statistics view (opening, a change of period, the
// view open while a session is added, edited or deleted), the calendar's
// month and week pages (opening and a change of page), the tasks view, and
// the timer view's daily goal.
import { act } from "react";
import { afterAll, bench, describe, vi } from "vitest";
import { CalendarView } from "../views/calendar/CalendarView";
import { useDataStore } from "../state/dataStore";
import { StatsView } from "../views/statistics/StatsView";
import { TasksView } from "../views/tasks/TasksView";
import { giveChartsASize } from "../test/chartSize";
import { DailyGoal } from "../views/timer/DailyGoal";
import { history } from "./history";
import {
  click,
  closeView,
  COUNT,
  NOW,
  openView,
  putInStore,
  sessionChanges,
  sessions,
  type OpenView,
} from "./viewKit";

const restoreCharts = giveChartsASize(1000, 256);
// The clock at the history's last day, for Date.now and new Date() alike.
vi.useFakeTimers({ toFake: ["Date"] });
vi.setSystemTime(NOW);
afterAll(() => {
  restoreCharts();
  vi.useRealTimers();
});

putInStore(sessions);
// The records read once, as the rest of the page does before a tab opens.
closeView(openView(StatsView));

/** A view kept open through one bench's runs, closed after them. */
function keptOpen(view: Parameters<typeof openView>[0], before?: (open: OpenView) => void) {
  const state: { open: OpenView | null } = { open: null };
  return {
    state,
    options: {
      setup: () => {
        putInStore(sessions);
        state.open = openView(view);
        before?.(state.open);
      },
      teardown: () => {
        if (state.open) closeView(state.open);
        state.open = null;
        putInStore(sessions);
      },
    },
  };
}

const changes = sessionChanges(sessions);
const setSessions = (list: typeof sessions) => act(() => useDataStore.setState({ sessions: list }));

describe(`statistics view, ${COUNT.toLocaleString("en")} sessions`, () => {
  bench("opening the view", () => closeView(openView(StatsView)));

  const stats = keptOpen(StatsView);
  let yearShown = false;
  bench(
    "a change of period (month / year)",
    () => {
      yearShown = !yearShown;
      click(stats.state.open!.host, yearShown ? "Año" : "Mes");
    },
    stats.options,
  );
  let weekShown = false;
  bench(
    "a change of period (today / week)",
    () => {
      weekShown = !weekShown;
      click(stats.state.open!.host, weekShown ? "Semana" : "Hoy");
    },
    stats.options,
  );
  const withChanges = {
    setup: () => {
      changes.reset();
      stats.options.setup();
    },
    teardown: stats.options.teardown,
  };
  bench("a new session while open", () => setSessions(changes.added()), withChanges);
  bench("an edited session while open", () => setSessions(changes.edited()), withChanges);
  bench("a deleted session while open", () => setSessions(changes.deleted()), withChanges);
});

describe(`calendar, ${COUNT.toLocaleString("en")} sessions`, () => {
  bench("opening the month page", () => closeView(openView(CalendarView)));
  const month = keptOpen(CalendarView);
  let forward = false;
  bench(
    "a change of month",
    () => {
      forward = !forward;
      click(
        month.state.open!.host,
        forward ? "Siguiente (Flecha derecha)" : "Anterior (Flecha izquierda)",
      );
    },
    month.options,
  );
  bench("opening the week page (from the month page)", () => {
    const open = openView(CalendarView);
    click(open.host, "Semana");
    closeView(open);
  });
  bench("the month page alone (baseline of the one above)", () => {
    closeView(openView(CalendarView));
  });
  const week = keptOpen(CalendarView, (open) => click(open.host, "Semana"));
  let weekForward = false;
  bench(
    "a change of week",
    () => {
      weekForward = !weekForward;
      click(
        week.state.open!.host,
        weekForward ? "Siguiente (Flecha derecha)" : "Anterior (Flecha izquierda)",
      );
    },
    week.options,
  );
  const switching = keptOpen(CalendarView);
  let weekMode = false;
  bench(
    "switching between month and week",
    () => {
      weekMode = !weekMode;
      click(switching.state.open!.host, weekMode ? "Semana" : "Mes (Heatmap)");
    },
    switching.options,
  );
});

// The week page draws every card of its week: with this history some six
// hundred. The same week drawn from a list of only its own sessions tells
// what drawing them costs from what finding them in the history costs.
describe(`calendar week page against its own sessions alone`, () => {
  const monday = new Date(
    NOW.getFullYear(),
    NOW.getMonth(),
    NOW.getDate() - ((NOW.getDay() + 6) % 7),
  );
  const weekOnly = sessions.filter((session) => Date.parse(session.startedAt) >= monday.getTime());
  const openWeek = () => {
    const open = openView(CalendarView);
    click(open.host, "Semana");
    closeView(open);
  };
  bench("opening the week page, the whole history", openWeek, {
    setup: () => putInStore(sessions),
  });
  bench("opening the week page, only the week's sessions", openWeek, {
    setup: () => putInStore(weekOnly),
    teardown: () => putInStore(sessions),
  });
  const week = keptOpen(CalendarView, (open) => click(open.host, "Semana"));
  bench("the week page open, a new session", () => setSessions(changes.added()), {
    setup: () => {
      changes.reset();
      week.options.setup();
    },
    teardown: week.options.teardown,
  });
});

describe(`tasks view, ${COUNT.toLocaleString("en")} sessions`, () => {
  bench("opening the view", () => closeView(openView(TasksView)));
  const tasksOpen = keptOpen(TasksView);
  bench("a new session while open", () => setSessions(changes.added()), {
    setup: () => {
      changes.reset();
      tasksOpen.options.setup();
    },
    teardown: tasksOpen.options.teardown,
  });
});

describe(`timer view's daily goal, ${COUNT.toLocaleString("en")} sessions`, () => {
  bench("opening (the goal's figure)", () => closeView(openView(DailyGoal)));
  // The same records in a new list, as every change the store makes gives one.
  bench(
    "opening on a new list of records already read",
    () => {
      putInStore(sessions.slice());
      closeView(openView(DailyGoal));
    },
    { teardown: () => putInStore(sessions) },
  );
  // At start-up the goal is the first figure drawn, from records just parsed:
  // copies never seen, a few made beforehand (each is tens of megabytes).
  const neverSeen: (typeof sessions)[] = [];
  bench(
    "opening on records never seen, as at start-up",
    () => {
      putInStore(neverSeen.pop()!);
      closeView(openView(DailyGoal));
    },
    {
      setup: () => {
        while (neverSeen.length < 5) neverSeen.push(structuredClone(sessions));
      },
      teardown: () => {
        neverSeen.length = 0;
        putInStore(sessions);
      },
      iterations: 4,
      time: 0,
      warmupIterations: 0,
      warmupTime: 0,
    },
  );
  const goal = keptOpen(DailyGoal);
  bench("a new session while shown", () => setSessions(changes.added()), {
    setup: () => {
      changes.reset();
      goal.options.setup();
    },
    teardown: goal.options.teardown,
  });
});

// The statistics view draws its charts only with work to show; with about
// one session a day over the same three years every chart is drawn as at
// 100,000, so what the long history itself costs is the difference.
describe("statistics view with one session a day (charts drawn, short history)", () => {
  const short = history(1_100);
  const state: { open: OpenView | null } = { open: null };
  bench("opening the view", () => closeView(openView(StatsView)), {
    setup: () => putInStore(short),
    teardown: () => putInStore(sessions),
  });
  let yearShown = false;
  bench(
    "a change of period (month / year)",
    () => {
      yearShown = !yearShown;
      click(state.open!.host, yearShown ? "Año" : "Mes");
    },
    {
      setup: () => {
        putInStore(short);
        state.open = openView(StatsView);
      },
      teardown: () => {
        if (state.open) closeView(state.open);
        state.open = null;
        putInStore(sessions);
      },
    },
  );
});

// The same openings with no history, so that what the history itself costs
// can be told from what drawing the view costs in the page bench's DOM.
describe("the same views with no sessions (baseline)", () => {
  const empty = { setup: () => putInStore([]), teardown: () => putInStore(sessions) };
  bench("statistics view, opening", () => closeView(openView(StatsView)), empty);
  bench("calendar month page, opening", () => closeView(openView(CalendarView)), empty);
  bench(
    "calendar week page, opening (from the month page)",
    () => {
      const open = openView(CalendarView);
      click(open.host, "Semana");
      closeView(open);
    },
    empty,
  );
  bench("tasks view, opening", () => closeView(openView(TasksView)), empty);
  bench("daily goal, opening", () => closeView(openView(DailyGoal)), empty);
});
