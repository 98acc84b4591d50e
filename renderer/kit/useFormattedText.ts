import { useEffect, useState } from "react";
import type { FieldReading } from "./dateText";

/**
 * The text of a field that shows a value in a format of its own (a date as
 * dd/mm/aaaa, a time as hh:mm) and hands on the value in the form's format:
 * the value read from the text, or "" while the text is empty or not one.
 * `left` tells whether the user has left the field since typing in it, the
 * moment a text that reads as nothing is said to be wrong.
 */
export function useFormattedText(
  value: string,
  onChange: (value: string) => void,
  read: (text: string) => FieldReading,
  write: (value: string) => string,
) {
  const [text, setText] = useState(() => write(value));
  const [left, setLeft] = useState(false);
  const reading = read(text);
  const typedValue = reading.kind === "value" ? reading.value : "";

  // A value set from outside (a form loaded again) replaces the text.
  useEffect(() => {
    if (value !== typedValue) setText(write(value));
    // Only the value from outside: the text's own changes hand it on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value]);

  const type = (next: string) => {
    setText(next);
    setLeft(false);
    const nextReading = read(next);
    const nextValue = nextReading.kind === "value" ? nextReading.value : "";
    if (nextValue !== value) onChange(nextValue);
  };

  return {
    text,
    reading,
    typedValue,
    type,
    left,
    /** The user leaves the field; a text it reads in full is written as it is read. */
    leave: (rewrite = false) => {
      setLeft(true);
      if (rewrite && reading.kind === "value") setText(write(reading.value));
    },
  };
}

/** The attributes every formatted text field shares. */
export function formattedInputProps(message: string | null, messageId: string) {
  return {
    type: "text",
    inputMode: "numeric",
    autoComplete: "off",
    spellCheck: false,
    "aria-invalid": message !== null,
    "aria-describedby": message !== null ? messageId : undefined,
  } as const;
}
