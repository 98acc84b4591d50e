import { NumberBox } from "../../kit/NumberBox";
import { clampCount } from "./sessionFormModel";

export interface CountInputProps {
  id: string;
  className: string;
  /** Classes of the wrapper, which sizes the field. */
  boxClassName?: string;
  /** The largest count the field takes. */
  max: number;
  value: number;
  /** The typed count, held within 0 and `max`. */
  onChange: (count: number) => void;
}

/** A field for a whole count from 0, which never hands on a count out of its range. */
export function CountInput({ id, className, boxClassName, max, value, onChange }: CountInputProps) {
  return (
    <NumberBox
      id={id}
      className={className}
      boxClassName={boxClassName}
      min={0}
      max={max}
      step={1}
      value={String(value)}
      onValueChange={(text) => onChange(clampCount(text, max))}
    />
  );
}
