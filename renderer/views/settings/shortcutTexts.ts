// The shortcuts tab's fixed key list and the notices of the global shortcut.
import { defaultGlobalPlayPauseShortcut } from "../../model/defaults";

/** The main window's keys, as the tab lists them: description and keys. */
export const windowShortcuts: readonly (readonly [description: string, keys: string])[] = [
  ["Iniciar / Pausar temporizador", "Espacio"],
  ["Cancelar temporizador (con confirmación)", "Esc"],
  ["Saltar a siguiente fase", "Ctrl + N"],
  ["Registrar una distracción durante el trabajo", "D"],
  ["Alternar Modo Mini flotante", "Ctrl + M"],
  ["Ir a sección Temporizador", "Ctrl + 1"],
  ["Ir a sección Calendario", "Ctrl + 2"],
  ["Ir a sección Estadísticas", "Ctrl + 3"],
  ["Ir a sección Ajustes", "Ctrl + 4 / Ctrl + ,"],
  ["Navegar mes/semana en el Calendario", "← / →"],
];

/** The accelerator the field starts from: the stored one, else the default. */
export function initialAccelerator(stored: unknown): string {
  return typeof stored === "string" ? stored : defaultGlobalPlayPauseShortcut;
}

const quoted = (accelerator: string) => `"${accelerator}"`;

export const registeredText = (accelerator: string) =>
  `Atajo global registrado: ${quoted(accelerator)}`;
export const updatedText = (accelerator: string) =>
  `Atajo global actualizado: ${quoted(accelerator)}`;
export const savedText = (accelerator: string) => `Atajo guardado: ${quoted(accelerator)}`;
export const disabledText = "Atajos globales desactivados.";
export const registerFailedText = "No se pudo registrar el atajo global.";
export const updateFailedText = "Conflicto al registrar el atajo.";
