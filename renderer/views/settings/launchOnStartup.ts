// Texts of the start-with-the-session switch.

export const launchChangeFailedText = "No se pudo cambiar el inicio con la sesión.";

export function launchChangedText(enabled: boolean): string {
  return enabled ? "Quillmet se iniciará con la sesión." : "Inicio con la sesión desactivado.";
}

/**
 * The error notice for a failed change: the message of an error object, else
 * the fixed text. The shell refuses with plain texts, so the fixed text is
 * what a user normally reads.
 */
export function launchChangeErrorText(error: unknown): string {
  return error instanceof Error && error.message !== "" ? error.message : launchChangeFailedText;
}
