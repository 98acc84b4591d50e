import clsx from "clsx";
import { CalendarDays } from "lucide-react";
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { toDateKey } from "../model/calendar/calendar";
import { dateTextOf, readDateText } from "./dateText";
import { FieldMessage } from "./FieldMessage";
import { FieldPopup } from "./FieldPopup";
import { MonthPicker } from "./MonthPicker";
import { formattedInputProps, useFormattedText } from "./useFormattedText";

export interface DateFieldProps {
  id?: string;
  /** The name read out when no label names the field by its id. */
  "aria-label"?: string;
  /** "YYYY-MM-DD", or "" for no date. */
  value: string;
  /** Called with the new day, or "" while the text is empty or not a date. */
  onChange: (value: string) => void;
  /** The last day that may be chosen; a later one typed makes the field invalid for its form. */
  max?: string;
  /** Told whether the text is one that reads as no date (not empty, not a date). */
  onTextInvalid?: (invalid: boolean) => void;
  /** Look of the text box (the button sits inside its right end). */
  className: string;
  boxClassName?: string;
}

const dateFormatHint = "dd/mm/aaaa";
const notADateText = `Fecha no válida: escríbela como ${dateFormatHint}.`;
const afterMaxText = (max: string) => `La fecha no puede ser posterior al ${dateTextOf(max)}.`;

/**
 * A date typed as dd/mm/aaaa or chosen from a month drawn in the theme's
 * colours. The value handed on is "YYYY-MM-DD", or "" while the field is
 * empty or its text is not a date, as a date input hands it on; a text that
 * is not a date is said so under the field once the user leaves it, and a
 * day after `max` makes the field invalid for its form, which then refuses
 * to be sent.
 */
export function DateField({
  id,
  "aria-label": ariaLabel,
  value,
  onChange,
  max,
  onTextInvalid,
  className,
  boxClassName,
}: DateFieldProps) {
  const ownId = useId();
  const messageId = `${ownId}-message`;
  const box = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const opener = useRef<HTMLElement | null>(null);
  const [open, setOpen] = useState(false);
  const { text, reading, typedValue, type, left, leave } = useFormattedText(
    value,
    onChange,
    readDateText,
    dateTextOf,
  );

  const textInvalid = reading.kind === "invalid";
  useEffect(() => {
    onTextInvalid?.(textInvalid);
  }, [onTextInvalid, textInvalid]);
  const afterMax = reading.kind === "value" && max !== undefined && reading.value > max;
  const message =
    left && reading.kind === "invalid" ? notADateText : afterMax ? afterMaxText(max) : null;
  useEffect(() => {
    input.current?.setCustomValidity(afterMax ? afterMaxText(max) : "");
  }, [afterMax, max]);

  const openPicker = (from: HTMLElement) => {
    opener.current = from;
    setOpen(true);
  };
  const closePicker = () => {
    setOpen(false);
    opener.current?.focus();
  };

  // A press anywhere else closes the month without a choice.
  useEffect(() => {
    if (!open) return;
    const onPress = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", onPress, true);
    return () => document.removeEventListener("pointerdown", onPress, true);
  }, [open]);

  const onInputKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" && !open) {
      event.preventDefault();
      openPicker(event.currentTarget);
    }
  };

  return (
    <div
      ref={box}
      className={boxClassName}
      onBlur={(event) => {
        if (!box.current?.contains(event.relatedTarget as Node | null)) setOpen(false);
      }}
    >
      <div className="relative">
        <input
          ref={input}
          id={id}
          {...formattedInputProps(message, messageId)}
          aria-label={ariaLabel}
          placeholder={dateFormatHint}
          value={text}
          onChange={(event) => type(event.target.value)}
          onKeyDown={onInputKey}
          onBlur={() => leave()}
          className={clsx(className, "date-field-input w-full pr-8")}
        />
        <button
          type="button"
          aria-label="Elegir fecha"
          title="Elegir fecha"
          aria-haspopup="dialog"
          aria-expanded={open}
          onClick={(event) => (open ? setOpen(false) : openPicker(event.currentTarget))}
          className="date-field-button text-slate-400"
        >
          <CalendarDays aria-hidden="true" className="w-4 h-4" />
        </button>
      </div>
      {open && (
        <FieldPopup anchor={input} label="Elegir fecha">
          <MonthPicker
            value={typedValue}
            today={toDateKey(new Date())}
            max={max}
            onChoose={(key) => {
              type(dateTextOf(key));
              closePicker();
            }}
            onCancel={closePicker}
          />
        </FieldPopup>
      )}
      <FieldMessage id={messageId} message={message} />
    </div>
  );
}
