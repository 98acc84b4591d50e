// Native message and file dialogs, modal to the calling window.
//
// Shell operations (`<module>:<operation>`, arguments, answer):
// - `dialog:message` {message, title?, kind?, buttons: "ok" | "yes-no"}
//     -> bool: true for "yes" (and once an "ok" box is closed), false otherwise
// - `dialog:open` {filters, multiple?, directory?, title?, defaultPath?}
//     -> the chosen path (a list of paths with `multiple`), or null when cancelled
// - `dialog:save` {filters, defaultPath?, title?} -> the chosen path, or null
// `filters` is a list of {name, extensions}, extensions without the dot.
//
// The page's `window.alert` is replaced by the native message box: nobody
// waits for an alert's answer, so it does not matter that the replacement
// returns before the box is closed. `window.confirm` cannot be replaced: it
// must answer synchronously and the host answers asynchronously. The host
// shows it as its own message box all the same, in the program's words; the
// program's questions use `confirmDialog`, which awaits the native yes/no
// dialog.
import { invoke } from "../host/host";

export type DialogKind = "info" | "warning" | "error";

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  filters?: FileFilter[];
  multiple?: boolean;
  directory?: boolean;
  title?: string;
  defaultPath?: string;
}

export interface SaveDialogOptions {
  filters?: FileFilter[];
  defaultPath?: string;
  title?: string;
}

const DEFAULT_TITLE = "Quillmet";

/**
 * Asks a yes/no question. Answers true only for "yes": a dialog that cannot
 * be shown counts as "no", so nothing is deleted or replaced unasked.
 */
export async function confirmDialog(message: string, title = DEFAULT_TITLE): Promise<boolean> {
  try {
    const answer = await invoke<boolean>("dialog:message", {
      message,
      title,
      kind: "warning",
      buttons: "yes-no",
    });
    return answer === true;
  } catch (error) {
    console.error("No se pudo mostrar la pregunta:", error, message);
    return false;
  }
}

/** Shows a message box; completes when it is closed. Never fails. */
export async function alertDialog(
  message: string,
  title = DEFAULT_TITLE,
  kind: DialogKind = "info",
): Promise<void> {
  try {
    await invoke("dialog:message", { message, title, kind, buttons: "ok" });
  } catch (error) {
    // The text must not be lost when the box cannot be shown.
    console.error("No se pudo mostrar el mensaje:", error, message);
  }
}

/** The native open dialog; null when the user cancels. Rejects with the shell's text. */
export function openFileDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("dialog:open", {
    ...options,
    filters: options.filters ?? [],
  });
}

/** The native save dialog; null when the user cancels. Rejects with the shell's text. */
export function saveFileDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("dialog:save", { ...options, filters: options.filters ?? [] });
}

/** Routes `window.alert` to the native message box. Returns the undo. */
export function installNativeAlert(): () => void {
  const original = window.alert;
  window.alert = (message?: unknown) => {
    void alertDialog(message === undefined ? "" : String(message));
  };
  return () => {
    window.alert = original;
  };
}
