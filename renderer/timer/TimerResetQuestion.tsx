import { ResetConfirm } from "./ResetConfirm";
import { useTimerStore } from "./useTimerStore";

/**
 * The timer view's own reset question. It alone follows the elapsed seconds,
 * so the rest of the view is not drawn again at every second.
 */
export function TimerResetQuestion({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) {
  const elapsedSec = useTimerStore((state) => state.elapsedSec);
  return (
    <ResetConfirm
      isOpen={isOpen}
      elapsedSec={elapsedSec}
      onConfirm={() => {
        // Recorded from 60 seconds on: the button's click is not handed on as an argument.
        useTimerStore.getState().reset();
        onClose();
      }}
      onCancel={onClose}
    />
  );
}
