import { clampCount } from "./sessionFormModel";

export interface CountInputProps {
  id: string;
  className: string;
  /** The largest count the field takes. */
  max: number;
  value: number;
  /** The typed count, held within 0 and `max`. */
  onChange: (count: number) => void;
}

/** A field for a whole count from 0, which never hands on a count out of its range. */
export function CountInput({ id, className, max, value, onChange }: CountInputProps) {
  return (
    <input
      id={id}
      type="number"
      className={className}
      min={0}
      max={max}
      step={1}
      value={value}
      onChange={(event) => onChange(clampCount(event.target.value, max))}
    />
  );
}
