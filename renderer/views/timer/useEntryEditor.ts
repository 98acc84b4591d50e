// What the projects and presets editors share: which entry the form edits,
// the last save's error, whether a save is under way, and the save and
// delete steps with their rules. The form's own fields stay with each editor.
//
// Each row of the list carries its entry's id (`data-entry-id`), and the
// focus follows the change: to the saved entry's row, to the neighbour of a
// deleted one (the name field when none is left), back to the bin after a
// "no". Each change that worked is told to a screen reader.
import { useRef, useState, type RefObject } from "react";
import { confirmDialog } from "../../kit/nativeDialogs";
import { canTakeFocus, focusWhenFound } from "../../kit/focusLanding";
import { announce } from "../../state/announcer";
import { saveError } from "../../state/saveOutcome";
import { findRecord } from "../../model/recordFields";

/** The first control of the listed row of entry `id` (its edit button), or null. */
function rowControl(id: string): HTMLElement | null {
  for (const row of document.querySelectorAll<HTMLElement>("[data-entry-id]")) {
    if (row.dataset.entryId === id) return row.querySelector<HTMLElement>("button");
  }
  return null;
}

/** The id of the row listed after the one holding `control`, else before it; null for none. */
function neighbourOf(control: Element | null): string | null {
  const row = control?.closest<HTMLElement>("[data-entry-id]");
  const rows = [...(row?.parentElement?.children ?? [])].filter(
    (element): element is HTMLElement =>
      element instanceof HTMLElement && "entryId" in element.dataset,
  );
  const at = row ? rows.indexOf(row) : -1;
  if (at < 0) return null;
  return (rows[at + 1] ?? rows[at - 1])?.dataset.entryId ?? null;
}

export interface EntryEditor {
  /** The entry being edited, while it is still on the list. */
  editingId: string | null;
  editing: boolean;
  error: string | null;
  setError(error: string | null): void;
  saving: boolean;
  /** The name field, which takes the focus when the dialog opens and when editing starts. */
  nameRef: RefObject<HTMLInputElement>;
  /** Edits the entry; the caller fills the form with it. */
  startEditing(id: string): void;
  /** Back to a new entry: the form is emptied and the error cleared. */
  leaveEditing(): void;
  /**
   * Saves the form: an update of the entry being edited, else a new entry.
   * True when it worked, and the form then makes a new entry (the caller
   * empties what it should); on a failure the error shows and what was typed stays.
   */
  save(
    name: string,
    update: (id: string) => Promise<unknown>,
    add: () => Promise<{ id: string } | null>,
  ): Promise<boolean>;
  /** Deletes an entry once the user confirms; editing it ends when it is gone. */
  remove(
    id: string,
    name: string,
    question: string,
    deleteEntry: (id: string) => Promise<unknown>,
  ): Promise<void>;
}

/**
 * `noun` is what the list holds, capitalised, as the announcements start
 * with it ("Preset", "Proyecto"; both take the masculine).
 */
export function useEntryEditor(
  entries: readonly { id: string }[],
  emptyForm: () => void,
  noun: string,
): EntryEditor {
  const [editingId, setEditingId] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);

  const editing = editingId !== null && findRecord(entries, editingId) !== undefined;

  const leaveEditing = () => {
    setEditingId(null);
    emptyForm();
    setError(null);
  };

  return {
    editingId,
    editing,
    error,
    setError,
    saving,
    nameRef,
    startEditing(id) {
      setEditingId(id);
      setError(null);
      nameRef.current?.focus();
    },
    leaveEditing,
    async save(name, update, add) {
      setSaving(true);
      const updating = editing && editingId !== null;
      const outcome: { added: { id: string } | null } = { added: null };
      const failure = await saveError(async () => {
        if (updating) await update(editingId);
        else outcome.added = await add();
      });
      setSaving(false);
      setError(failure);
      if (failure === null) {
        setEditingId(null);
        const savedId = updating ? editingId : outcome.added?.id;
        if (savedId) focusWhenFound(() => rowControl(savedId));
        announce(`${noun} ${updating ? "actualizado" : "creado"}: ${name}.`);
        return true;
      }
      // A new entry is on the list already, though unsaved: a second try
      // updates it instead of adding it twice.
      if (outcome.added) setEditingId(outcome.added.id);
      return false;
    },
    async remove(id, name, question, deleteEntry) {
      const asking = document.activeElement instanceof HTMLElement ? document.activeElement : null;
      const neighbour = neighbourOf(asking);
      const giveBack = () => {
        if (asking && canTakeFocus(asking)) asking.focus();
      };
      if (!(await confirmDialog(question))) {
        giveBack();
        return;
      }
      const failure = await saveError(() => deleteEntry(id));
      setError(failure);
      if (failure !== null) {
        giveBack();
        return;
      }
      if (id === editingId) leaveEditing();
      announce(`${noun} eliminado: ${name}.`);
      focusWhenFound(() => (neighbour !== null ? rowControl(neighbour) : nameRef.current));
    },
  };
}
