import { ResetConfirm } from "./ResetConfirm";
import { resetTimer } from "../../state/timerReset";
import { useTimerStore } from "../../state/useTimerStore";

/**
 * The timer view's own reset question. It alone follows the elapsed seconds,
 * and only while it is open, so nothing is drawn again at every second.
 */
export function TimerResetQuestion({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) {
  const elapsedSec = useTimerStore((state) => (isOpen ? state.elapsedSec : 0));
  return (
    <ResetConfirm
      isOpen={isOpen}
      elapsedSec={elapsedSec}
      onConfirm={() => {
        // Recorded from 60 seconds on: the button's click is not handed on as an argument.
        resetTimer();
        onClose();
      }}
      onCancel={onClose}
    />
  );
}
