import clsx from "clsx";
import { ChevronDown, ChevronUp } from "lucide-react";
import type { InputHTMLAttributes } from "react";

export interface NumberBoxProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  "type" | "value" | "onChange" | "min" | "max" | "step"
> {
  /** The field's text, as typed. */
  value: string;
  min: number;
  max: number;
  step?: number;
  onValueChange: (value: string) => void;
  /** Classes of the wrapper, which sizes the box. */
  boxClassName?: string;
}

/**
 * The text one step up or down from a field's text, as the field's own
 * arrow keys step it: a field that is empty or holds no number starts at
 * `min`, a value off the step grid goes to the next whole step, and the
 * result stays within [min, max].
 */
export function steppedText(
  text: string,
  direction: 1 | -1,
  min: number,
  max: number,
  step = 1,
): string {
  const current = text.trim() === "" ? Number.NaN : Number(text);
  let next: number;
  if (!Number.isFinite(current)) next = min;
  else {
    const steps = (current - min) / step;
    next = min + (direction > 0 ? Math.floor(steps) + 1 : Math.ceil(steps) - 1) * step;
  }
  return String(Math.min(max, Math.max(min, next)));
}

const stepperClass =
  "number-box-stepper flex-1 flex items-center justify-center px-1 text-slate-400 hover:text-white cursor-pointer";

/**
 * A number field whose steppers the page draws: the toolkit's own spin
 * buttons are light on every theme. The steppers are for the pointer only;
 * the keyboard steps with the field's arrow keys, and assistive technology
 * sees the field as the spin button it is.
 */
export function NumberBox({
  value,
  min,
  max,
  step = 1,
  onValueChange,
  boxClassName,
  className,
  ...rest
}: NumberBoxProps) {
  const stepper = (direction: 1 | -1) => ({
    type: "button" as const,
    tabIndex: -1,
    className: stepperClass,
    // The focus stays where it was, in the field or wherever the user left it.
    onMouseDown: (event: { preventDefault: () => void }) => event.preventDefault(),
    onClick: () => onValueChange(steppedText(value, direction, min, max, step)),
  });
  return (
    <div className={clsx("relative min-w-0", boxClassName)}>
      <input
        {...rest}
        type="number"
        min={min}
        max={max}
        step={step}
        value={value}
        onChange={(event) => onValueChange(event.target.value)}
        className={clsx(
          "w-full pr-8 [appearance:textfield] [&::-webkit-inner-spin-button]:appearance-none [&::-webkit-outer-spin-button]:appearance-none",
          className,
        )}
      />
      <div aria-hidden="true" className="absolute right-1 inset-y-1 flex flex-col">
        <button {...stepper(1)}>
          <ChevronUp className="w-3.5 h-3.5" />
        </button>
        <button {...stepper(-1)}>
          <ChevronDown className="w-3.5 h-3.5" />
        </button>
      </div>
    </div>
  );
}
