import { X, type LucideIcon } from "lucide-react";
import { useId, type ReactNode, type RefObject } from "react";
import { ModalFrame } from "./ModalFrame";
import { IconButton } from "./IconButton";

export interface ManagerDialogProps {
  icon: LucideIcon;
  title: string;
  onClose: () => void;
  /** Takes the keyboard focus when the dialog opens. */
  initialFocus?: RefObject<HTMLElement | null>;
  /** Width of the dialog. */
  className: string;
  children: ReactNode;
}

/**
 * The frame of the dialogs that edit a list of named things (projects,
 * presets): a title with its icon and a close button above, "Cerrar" below.
 */
export function ManagerDialog({
  icon: Icon,
  title,
  onClose,
  children,
  ...frame
}: ManagerDialogProps) {
  const titleId = useId();
  return (
    <ModalFrame labelledBy={titleId} onEscape={onClose} {...frame}>
      <div className="flex items-center justify-between mb-5">
        <div className="flex items-center gap-2">
          <Icon aria-hidden="true" className="w-5 h-5 text-violet-300" />
          <h2 id={titleId} className="text-lg font-semibold text-white">
            {title}
          </h2>
        </div>
        <IconButton
          icon={X}
          label="Cerrar"
          onClick={onClose}
          className="w-8 h-8 rounded-lg flex items-center justify-center text-slate-400 hover:text-white hover:bg-white/10"
        />
      </div>

      {children}

      <div className="flex justify-end">
        <button
          type="button"
          onClick={onClose}
          className="glass-btn px-4 py-2 rounded-xl text-sm font-medium text-slate-200"
        >
          Cerrar
        </button>
      </div>
    </ModalFrame>
  );
}
