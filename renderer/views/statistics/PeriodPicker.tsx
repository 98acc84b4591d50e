import clsx from "clsx";
import type { PeriodKind } from "../../model/statistics/statistics";

export const periodChoices: readonly { kind: PeriodKind; label: string }[] = [
  { kind: "today", label: "Hoy" },
  { kind: "week", label: "Semana" },
  { kind: "month", label: "Mes" },
  { kind: "year", label: "Año" },
  { kind: "custom", label: "Personalizado" },
];

export interface PeriodPickerProps {
  selected: PeriodKind;
  onSelect: (kind: PeriodKind) => void;
}

/** The five period buttons; the selected one is highlighted. */
export function PeriodPicker({ selected, onSelect }: PeriodPickerProps) {
  return (
    <div
      className="flex flex-wrap self-start gap-1.5 glass-subtle rounded-2xl p-1.5"
      role="group"
      aria-label="Periodo"
    >
      {periodChoices.map(({ kind, label }) => (
        <button
          key={kind}
          type="button"
          aria-pressed={kind === selected}
          onClick={() => onSelect(kind)}
          className={clsx(
            "px-3.5 py-1.5 rounded-xl text-sm font-medium transition-colors duration-200",
            kind === selected
              ? "bg-[var(--accent-primary)] text-white shadow-lg"
              : "text-slate-300 hover:text-white hover:bg-white/10",
          )}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
