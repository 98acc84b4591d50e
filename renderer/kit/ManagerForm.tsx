import { useId, type FormEvent, type ReactNode } from "react";

export interface ManagerFormProps {
  /** "Nuevo …" or "Editar …", which also names the form. */
  heading: string;
  /** Leaves editing; absent while the form makes a new entry. */
  onCancelEditing?: () => void;
  onSubmit: (event: FormEvent) => void;
  /** The last save's error, shown under the fields. */
  error: string | null;
  children: ReactNode;
  /** Shown after the error, at the foot of the form. */
  footer?: ReactNode;
}

/** The form of a list editor, which makes a new entry or edits the chosen one. */
export function ManagerForm({
  heading,
  onCancelEditing,
  onSubmit,
  error,
  children,
  footer,
}: ManagerFormProps) {
  const headingId = useId();
  return (
    <form
      onSubmit={onSubmit}
      aria-labelledby={headingId}
      className="glass-subtle rounded-xl p-4 mb-5 flex flex-col gap-3"
    >
      <div className="flex items-center justify-between">
        <h3 id={headingId} className="text-sm font-semibold text-slate-200">
          {heading}
        </h3>
        {onCancelEditing && (
          <button
            type="button"
            onClick={onCancelEditing}
            className="text-xs text-cyan-400 hover:underline"
          >
            Cancelar edición
          </button>
        )}
      </div>
      {children}
      {error !== null && (
        <p role="alert" className="text-sm text-rose-300">
          {error}
        </p>
      )}
      {footer}
    </form>
  );
}
