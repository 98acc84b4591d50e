import clsx from "clsx";
import { useId, useLayoutEffect, useRef, type KeyboardEvent } from "react";
import { readTimeText, shiftedTime, timeTextOf } from "./dateText";
import { FieldMessage } from "./FieldMessage";
import { formattedInputProps, useFormattedText } from "./useFormattedText";

export interface TimeFieldProps {
  id?: string;
  /** "HH:MM", or "" for no time. */
  value: string;
  /** Called with the new time, or "" while the text is empty or not a time. */
  onChange: (value: string) => void;
  className: string;
}

const timeFormatHint = "hh:mm";
const notATimeText = `Hora no válida: escríbela como ${timeFormatHint}.`;

/**
 * A time of day typed as hh:mm, 24-hour, in the theme's colours. The arrow
 * keys move it a minute (ten with Shift), or an hour while the caret is in
 * the hours. The value handed on is "HH:MM", or "" while the text is empty
 * or not a time, as a time input hands it on; a text that is not a time is
 * said so under the field once the user leaves it.
 */
export function TimeField({ id, value, onChange, className }: TimeFieldProps) {
  const messageId = `${useId()}-message`;
  const { text, reading, type, left, leave } = useFormattedText(
    value,
    onChange,
    readTimeText,
    timeTextOf,
  );
  const input = useRef<HTMLInputElement>(null);
  // Where the caret goes back to once an arrow key's time is drawn.
  const caretAfterStep = useRef<number | null>(null);
  useLayoutEffect(() => {
    const caret = caretAfterStep.current;
    if (caret === null) return;
    caretAfterStep.current = null;
    input.current?.setSelectionRange(caret, caret);
  });

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
    event.preventDefault();
    const field = event.currentTarget;
    const inHours = (field.selectionStart ?? 0) <= Math.max(0, text.search(/[:.h]/));
    const step = (inHours ? 60 : event.shiftKey ? 10 : 1) * (event.key === "ArrowUp" ? 1 : -1);
    // The caret stays in the part it moves.
    caretAfterStep.current = field.selectionStart;
    type(shiftedTime(text, step));
  };

  const message = left && reading.kind === "invalid" ? notATimeText : null;
  return (
    <div>
      <input
        ref={input}
        id={id}
        {...formattedInputProps(message, messageId)}
        placeholder={timeFormatHint}
        value={text}
        onChange={(event) => type(event.target.value)}
        onKeyDown={onKey}
        // "9:5" stays as typed; "930" is written as it will be read.
        onBlur={() => leave(true)}
        className={clsx(className, "time-field-input w-full")}
      />
      <FieldMessage id={messageId} message={message} />
    </div>
  );
}
