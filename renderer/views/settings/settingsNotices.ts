// The settings view's one notice area, shared by every tab. A tab reports
// the outcome of an action through these two functions; the view shows one
// notice at a time.

/** What every settings tab is given to report the outcome of its actions. */
export interface SettingsNotices {
  /** Shows a success notice for `successNoticeMs`, replacing any notice. */
  showSuccess(text: string): void;
  /** Shows an error notice until the next notice, replacing any notice. */
  showError(text: string): void;
}

/** The properties of every tab of the settings view, the data tab included. */
export type SettingsTabProps = SettingsNotices;

export interface SettingsNotice {
  kind: "success" | "error";
  text: string;
}

/** How long a success notice stays, counted from its own showing. */
export const successNoticeMs = 4000;
