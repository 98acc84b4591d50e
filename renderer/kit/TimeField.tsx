import clsx from "clsx";
import { useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { readTimeText, shiftedTime, timeTextOf } from "./dateText";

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
  const [text, setText] = useState(() => timeTextOf(value));
  const [left, setLeft] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  // Where the caret goes back to once an arrow key's time is drawn.
  const caretAfterStep = useRef<number | null>(null);
  useLayoutEffect(() => {
    const caret = caretAfterStep.current;
    if (caret === null) return;
    caretAfterStep.current = null;
    input.current?.setSelectionRange(caret, caret);
  });
  const reading = readTimeText(text);
  const typedValue = reading.kind === "value" ? reading.value : "";

  // A value set from outside (a form loaded again) replaces the text.
  useEffect(() => {
    if (value !== typedValue) setText(timeTextOf(value));
    // Only the value from outside: the text's own changes hand it on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value]);

  const type = (next: string) => {
    setText(next);
    setLeft(false);
    const nextReading = readTimeText(next);
    const nextValue = nextReading.kind === "value" ? nextReading.value : "";
    if (nextValue !== value) onChange(nextValue);
  };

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
        type="text"
        inputMode="numeric"
        autoComplete="off"
        spellCheck={false}
        aria-invalid={message !== null}
        aria-describedby={message !== null ? messageId : undefined}
        placeholder={timeFormatHint}
        value={text}
        onChange={(event) => type(event.target.value)}
        onKeyDown={onKey}
        onBlur={() => {
          setLeft(true);
          // "9:5" stays as typed; "930" is written as it will be read.
          if (reading.kind === "value") setText(reading.value);
        }}
        className={clsx(className, "time-field-input w-full")}
      />
      {message !== null && (
        <p id={messageId} className="field-message mt-1 text-xs">
          {message}
        </p>
      )}
    </div>
  );
}
