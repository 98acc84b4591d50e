// The views and dialogs that the root component places, by the slot each
// fills. A part that is not built yet is simply absent: its slot stays empty
// rather than showing a stand-in. Each part is added here when it exists.
import { lazy, type ComponentType } from "react";
import { FocusMode } from "../timer/FocusMode";
import { FocusRating } from "../timer/FocusRating";
import { RecoveredTimer } from "../timer/RecoveredTimer";
import { ResetConfirm } from "../timer/ResetConfirm";
import { TimerView } from "../timer/TimerView";
import { TitleBar } from "../window/TitleBar";
import type { TabId } from "./Sidebar";

// The views of the other tabs come in scripts of their own, fetched when
// their tab is first opened: the page starts by parsing and running only
// what it shows first (the statistics' charts alone are most of the
// script), and the mini window never loads them. The root switches tabs in
// a transition, so the view in place stays until the new one is ready.
const CalendarView = lazy(() =>
  import("../data/calendarView/CalendarView").then((module) => ({ default: module.CalendarView })),
);
const TasksView = lazy(() =>
  import("../data/tasks/TasksView").then((module) => ({ default: module.TasksView })),
);
const StatsView = lazy(() =>
  import("../data/stats/StatsView").then((module) => ({ default: module.StatsView })),
);
const SettingsView = lazy(() =>
  import("../settings/SettingsView").then((module) => ({ default: module.SettingsView })),
);

export interface FocusModeProps {
  onExit: () => void;
  hideAll: boolean;
  controlsVisible: boolean;
  onToggleHideAll: () => void;
}

export interface ResetConfirmProps {
  isOpen: boolean;
  elapsedSec: number;
  onConfirm: () => void;
  onCancel: () => void;
}

export interface AppParts {
  /** The view of each tab. */
  views: Partial<Record<TabId, ComponentType>>;
  TitleBar?: ComponentType;
  FocusMode?: ComponentType<FocusModeProps>;
  RecoveredTimer?: ComponentType;
  FocusRating?: ComponentType;
  ResetConfirm?: ComponentType<ResetConfirmProps>;
}

export const appParts: AppParts = {
  views: {
    timer: TimerView,
    calendar: CalendarView,
    tasks: TasksView,
    stats: StatsView,
    settings: SettingsView,
  },
  TitleBar,
  FocusMode,
  RecoveredTimer,
  FocusRating,
  ResetConfirm,
};
