// What the projects and presets editors share: which entry the form edits,
// the last save's error, whether a save is under way, and the save and
// delete steps with their rules. The form's own fields stay with each editor.
import { useRef, useState, type RefObject } from "react";
import { confirmDialog } from "../../kit/nativeDialogs";
import { saveError } from "../../state/saveOutcome";
import { findRecord } from "../../model/recordFields";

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
    update: (id: string) => Promise<unknown>,
    add: () => Promise<{ id: string } | null>,
  ): Promise<boolean>;
  /** Deletes an entry once the user confirms; editing it ends when it is gone. */
  remove(
    id: string,
    question: string,
    deleteEntry: (id: string) => Promise<unknown>,
  ): Promise<void>;
}

export function useEntryEditor(
  entries: readonly { id: string }[],
  emptyForm: () => void,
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
    async save(update, add) {
      setSaving(true);
      const outcome: { added: { id: string } | null } = { added: null };
      const failure = await saveError(async () => {
        if (editing && editingId) await update(editingId);
        else outcome.added = await add();
      });
      setSaving(false);
      setError(failure);
      if (failure === null) {
        setEditingId(null);
        return true;
      }
      // A new entry is on the list already, though unsaved: a second try
      // updates it instead of adding it twice.
      if (outcome.added) setEditingId(outcome.added.id);
      return false;
    },
    async remove(id, question, deleteEntry) {
      if (!(await confirmDialog(question))) return;
      const failure = await saveError(() => deleteEntry(id));
      setError(failure);
      if (failure === null && id === editingId) leaveEditing();
    },
  };
}
