/** A failure as a person reads it: an error's message, or the value as text. */
export function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The message shown when the switch to mini mode fails. */
export function miniModeFailureMessage(error: unknown): string {
  return `No se pudo activar el modo mini.\n\n${failureText(error)}`;
}
