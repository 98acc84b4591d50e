// What the reset question says. Its threshold is the engine's own, so what it
// promises is what the engine does.
import { MIN_RECORDED_SEC } from "../../model/timer/timerStore";

export interface ResetConfirmTexts {
  /** The phase will be recorded when it is cancelled. */
  keepsTime: boolean;
  note: string;
  confirmLabel: string;
}

export function resetConfirmTexts(elapsedSec: number): ResetConfirmTexts {
  if (elapsedSec >= MIN_RECORDED_SEC) {
    return {
      keepsTime: true,
      note: `Has trabajado ${Math.floor(elapsedSec / 60)} min. Este tiempo se guardará automáticamente en tu historial para que no pierdas tu progreso.`,
      confirmLabel: "Guardar y reiniciar",
    };
  }
  return {
    keepsTime: false,
    note: "Llevas menos de un minuto trabajado, por lo que este tramo no se registrará en el historial.",
    confirmLabel: "Reiniciar",
  };
}
