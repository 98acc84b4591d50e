import { CircleAlert, RotateCcw } from "lucide-react";
import clsx from "clsx";
import { useId, useRef } from "react";
import { ModalFrame } from "../../kit/ModalFrame";
import { landingControlIn } from "../../kit/focusLanding";
import { resetConfirmTexts } from "./resetConfirmTexts";
import { useCloseWhenPhaseEnds } from "./useCloseWhenPhaseEnds";

/** What the root hands the reset question. */
export interface ResetConfirmProps {
  isOpen: boolean;
  elapsedSec: number;
  onConfirm: () => void;
  onCancel: () => void;
}

/**
 * Asks before a running or paused phase is cancelled, and says whether its
 * time will be kept. The question belongs to the phase it was asked for: when
 * that phase ends meanwhile it closes, so confirming can never cancel the
 * next phase, which may have started by itself.
 */
export function ResetConfirm({ isOpen, elapsedSec, onConfirm, onCancel }: ResetConfirmProps) {
  useCloseWhenPhaseEnds(isOpen, onCancel);
  if (!isOpen) return null;
  return <ResetQuestion elapsedSec={elapsedSec} onConfirm={onConfirm} onCancel={onCancel} />;
}

function ResetQuestion({ elapsedSec, onConfirm, onCancel }: Omit<ResetConfirmProps, "isOpen">) {
  const titleId = useId();
  const bodyId = useId();
  const noteId = useId();
  const continueRef = useRef<HTMLButtonElement>(null);
  const confirmed = useRef(false);
  const texts = resetConfirmTexts(elapsedSec);
  return (
    <ModalFrame
      inertPage
      labelledBy={titleId}
      describedBy={`${bodyId} ${noteId}`}
      onEscape={onCancel}
      initialFocus={continueRef}
      // After a reset the phase is idle and the reset button that may have
      // asked is disabled: the focus goes where Space starts the next phase.
      returnFocus={() =>
        confirmed.current ? landingControlIn(document.querySelector("main")) : null
      }
      className="max-w-md"
    >
      <div className="flex items-start gap-3 mb-4">
        <div className="shrink-0 w-10 h-10 rounded-full bg-rose-500/15 flex items-center justify-center">
          <CircleAlert aria-hidden="true" className="w-5 h-5 text-rose-300" />
        </div>
        <div>
          <h2 id={titleId} className="text-lg font-semibold text-white">
            ¿Reiniciar temporizador?
          </h2>
          <p id={bodyId} className="text-sm text-slate-300">
            La sesión actual se detendrá.
          </p>
        </div>
      </div>
      <p
        id={noteId}
        className={clsx(
          "text-sm rounded-xl px-4 py-3 mb-5 border",
          texts.keepsTime
            ? "text-emerald-300 bg-emerald-500/10 border-emerald-400/20"
            : "text-slate-300 bg-white/5 border-slate-400/25",
        )}
      >
        {texts.note}
      </p>
      <div className="flex justify-end gap-3">
        <button
          ref={continueRef}
          type="button"
          onClick={onCancel}
          className="glass-btn px-4 py-2 rounded-xl text-sm font-medium text-slate-200"
        >
          Continuar sesión
        </button>
        <button
          type="button"
          onClick={() => {
            confirmed.current = true;
            onConfirm();
          }}
          className="px-4 py-2 rounded-xl text-sm font-semibold text-white bg-rose-600 hover:bg-rose-500 flex items-center gap-2 shadow-lg shadow-rose-900/30"
        >
          <RotateCcw aria-hidden="true" className="w-4 h-4" />
          {texts.confirmLabel}
        </button>
      </div>
    </ModalFrame>
  );
}
