import { DateField } from "../../kit/DateField";

export interface CustomRangeFieldsProps {
  start: string;
  end: string;
  onStartChange: (value: string) => void;
  onEndChange: (value: string) => void;
}

/** The two date fields of the custom period; every change applies at once. */
export function CustomRangeFields({
  start,
  end,
  onStartChange,
  onEndChange,
}: CustomRangeFieldsProps) {
  const fieldClass =
    "bg-white/5 border border-white/10 rounded-xl px-3 py-1.5 text-sm text-slate-100 focus:outline-none focus:border-violet-400";
  // A field that says its text is wrong grows downwards; the names stay
  // level with the fields' texts.
  return (
    <div className="flex flex-wrap items-start gap-4 text-sm text-slate-300">
      <label className="flex items-start gap-2">
        <span className="mt-[7px]">Desde:</span>
        <DateField
          aria-label="Desde:"
          boxClassName="w-40"
          className={fieldClass}
          value={start}
          onChange={onStartChange}
        />
      </label>
      <label className="flex items-start gap-2">
        <span className="mt-[7px]">Hasta:</span>
        <DateField
          aria-label="Hasta:"
          boxClassName="w-40"
          className={fieldClass}
          value={end}
          onChange={onEndChange}
        />
      </label>
    </div>
  );
}
