// The views and dialogs that the root component places, by the slot each
// fills. A part that is not built yet is simply absent: its slot stays empty
// rather than showing a stand-in. Each part is added here when it exists.
import type { ComponentType } from "react";
import { FocusMode, type FocusModeProps } from "../views/timer/FocusMode";
import { FocusRating } from "../views/timer/FocusRating";
import { RecoveredTimer } from "../views/timer/RecoveredTimer";
import { ResetConfirm, type ResetConfirmProps } from "../views/timer/ResetConfirm";
import { TimerView } from "../views/timer/TimerView";
import { TitleBar } from "../views/window/TitleBar";
import { lazyView } from "./lazyView";
import { useDataStore } from "../state/dataStore";
import type { TabId } from "./Sidebar";

export type { FocusModeProps, ResetConfirmProps };

// The views of the other tabs come in scripts of their own: the page starts
// by parsing and running only what it shows first (the statistics' charts
// alone are most of the script), and the mini window never loads them. The
// root fetches them a little after the page is up, so that opening a tab
// does not wait for its script. The views drawn from the session history
// also wait for a long history to be in: opened a moment after start, they
// would show it empty first (the tab keeps the view it had meanwhile).
const withHistory = <T>(view: Promise<T>): Promise<T> =>
  Promise.all([view, useDataStore.getState().untilWhole()]).then(([loaded]) => loaded);
const calendar = lazyView(() =>
  withHistory(import("../views/calendar/CalendarView")).then((module) => module.CalendarView),
);
const tasks = lazyView(() =>
  withHistory(import("../views/tasks/TasksView")).then((module) => module.TasksView),
);
const stats = lazyView(() =>
  withHistory(import("../views/statistics/StatsView")).then((module) => module.StatsView),
);
const settings = lazyView(() =>
  import("../views/settings/SettingsView").then((module) => module.SettingsView),
);

export interface AppParts {
  /** The view of each tab. */
  views: Partial<Record<TabId, ComponentType>>;
  /** Fetches the scripts of the views that come apart, ahead of their first opening. */
  preloadViews?: () => Promise<void>;
  TitleBar?: ComponentType;
  FocusMode?: ComponentType<FocusModeProps>;
  RecoveredTimer?: ComponentType;
  FocusRating?: ComponentType;
  ResetConfirm?: ComponentType<ResetConfirmProps>;
}

export const appParts: AppParts = {
  views: {
    timer: TimerView,
    calendar: calendar.View,
    tasks: tasks.View,
    stats: stats.View,
    settings: settings.View,
  },
  preloadViews: () =>
    Promise.all([calendar, tasks, stats, settings].map((view) => view.preload())).then(
      () => undefined,
    ),
  TitleBar,
  FocusMode,
  RecoveredTimer,
  FocusRating,
  ResetConfirm,
};
