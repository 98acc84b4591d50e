import { Pen, Trash } from "lucide-react";
import { IconButton } from "./IconButton";

export interface EntryButtonProps {
  /** What the list holds, in the singular: "proyecto", "preset". */
  noun: string;
  /** The entry's name, which the button's accessible name adds to its tooltip. */
  name: string;
  onClick: () => void;
}

/** The pencil of a list editor's row, which puts the entry in the form. */
export function EditEntryButton({ noun, name, onClick }: EntryButtonProps) {
  return (
    <IconButton
      icon={Pen}
      title={`Editar ${noun}`}
      label={`Editar ${noun} ${name}`}
      onClick={onClick}
      className="w-8 h-8 rounded-lg flex items-center justify-center text-slate-300 hover:text-white hover:bg-white/10"
    />
  );
}

/** The bin of a list editor's row. */
export function DeleteEntryButton({ noun, name, onClick }: EntryButtonProps) {
  return (
    <IconButton
      icon={Trash}
      title={`Eliminar ${noun}`}
      label={`Eliminar ${noun} ${name}`}
      onClick={onClick}
      className="w-8 h-8 rounded-lg flex items-center justify-center text-rose-300 hover:bg-rose-500/15"
    />
  );
}
