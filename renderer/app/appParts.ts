// The views and dialogs that the root component places, by the slot each
// fills. A part that is not built yet is simply absent: its slot stays empty
// rather than showing a stand-in. Each part is added here when it exists.
import type { ComponentType } from "react";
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
    settings: SettingsView,
  },
};
