import clsx from "clsx";
import type { InputHTMLAttributes, ReactNode } from "react";
import { NumberBox, type NumberBoxProps } from "../../kit/NumberBox";
import { SelectBox, type SelectBoxProps } from "../../kit/SelectBox";

/** The look of every control of the session form. */
export const fieldClass =
  "bg-white/5 border border-white/10 rounded-xl px-3 py-1.5 text-sm text-white placeholder:text-slate-500 focus:outline-none focus:border-violet-400/60";

export interface SessionFieldProps {
  /** The id of the control the label names. */
  id: string;
  label: string;
  /** The control, and anything shown under it. */
  children: ReactNode;
}

/** One field of the session form: its label above its control. */
export function SessionField({ id, label, children }: SessionFieldProps) {
  return (
    <div>
      <label htmlFor={id} className="block text-xs font-medium text-slate-400 mb-1">
        {label}
      </label>
      {children}
    </div>
  );
}

interface ControlFieldProps {
  id: string;
  label: string;
  /** Shown under the control. */
  children?: ReactNode;
}

export type SelectFieldProps = ControlFieldProps & Omit<SelectBoxProps, "id" | "children">;

/** A field whose control is a list as wide as the field. */
export function SelectField({ id, label, children, ...select }: SelectFieldProps) {
  return (
    <SessionField id={id} label={label}>
      <SelectBox id={id} className={clsx(fieldClass, "w-full")} {...select} />
      {children}
    </SessionField>
  );
}

export type InputFieldProps = ControlFieldProps &
  Omit<InputHTMLAttributes<HTMLInputElement>, "id" | "children" | "className">;

/** A field whose control is an input as wide as the field. */
export function InputField({ id, label, children, ...input }: InputFieldProps) {
  return (
    <SessionField id={id} label={label}>
      <input id={id} className={clsx(fieldClass, "w-full")} {...input} />
      {children}
    </SessionField>
  );
}

export type NumberFieldProps = ControlFieldProps &
  Omit<NumberBoxProps, "id" | "children" | "className" | "boxClassName">;

/** A field whose control is a number box as wide as the field, with the page's own steppers. */
export function NumberField({ id, label, children, ...input }: NumberFieldProps) {
  return (
    <SessionField id={id} label={label}>
      <NumberBox id={id} className={fieldClass} {...input} />
      {children}
    </SessionField>
  );
}
