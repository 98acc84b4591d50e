// The views and dialogs that the root component places, by the slot each
// fills. A part that is not built yet is simply absent: its slot stays empty
// rather than showing a stand-in. Each part is added here when it exists.
import type { ComponentType } from "react";
import { FocusMode } from "../timer/FocusMode";
import { FocusRating } from "../timer/FocusRating";
import { RecoveredTimer } from "../timer/RecoveredTimer";
import { ResetConfirm } from "../timer/ResetConfirm";
import { TimerView } from "../timer/TimerView";
import { CalendarView } from "../data/calendarView/CalendarView";
import { StatsView } from "../data/stats/StatsView";
import { TasksView } from "../data/tasks/TasksView";
import { TitleBar } from "../window/TitleBar";
import { SettingsView } from "../settings/SettingsView";
import type { TabId } from "./Sidebar";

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
