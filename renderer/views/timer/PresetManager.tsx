import clsx from "clsx";
import { SlidersHorizontal } from "lucide-react";
import { useState, type FormEvent } from "react";
import { DeleteEntryButton, EditEntryButton } from "../../kit/EntryButtons";
import { ManagerDialog } from "../../kit/ManagerDialog";
import { ManagerForm } from "../../kit/ManagerForm";
import { NumberBox } from "../../kit/NumberBox";
import { useDataStore } from "../../state/dataStore";
import { recordId, recordKey, recordsOf, textField } from "../../model/recordFields";
import type { Preset } from "../../model/types";
import {
  canSubmitPreset,
  initialPresetForm,
  isNameFilled,
  presetDeleteQuestion,
  presetFormOf,
  presetNumberFields,
  presetSummary,
  presetValuesOf,
  type PresetForm,
} from "./presetForm";
import { useEntryEditor } from "./useEntryEditor";

export interface PresetManagerProps {
  isOpen: boolean;
  onClose: () => void;
}

/**
 * "Gestión de Presets": creates, edits and deletes the presets. The form
 * lives as long as the dialog's owner, so closing the dialog keeps it. A save
 * that fails keeps what was typed and shows the store's error.
 */
export function PresetManager({ isOpen, onClose }: PresetManagerProps) {
  const [form, setForm] = useState<PresetForm>(initialPresetForm);
  const presets = recordsOf(useDataStore((state) => state.presets));
  const addPreset = useDataStore((state) => state.addPreset);
  const updatePreset = useDataStore((state) => state.updatePreset);
  const deletePreset = useDataStore((state) => state.deletePreset);
  const editor = useEntryEditor(presets, () => setForm(initialPresetForm), "Preset");
  const { editingId, editing, error, saving, nameRef, leaveEditing } = editor;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving || !canSubmitPreset(form)) return;
    const values = presetValuesOf(form);
    const saved = await editor.save(
      values.name,
      (id) => updatePreset(id, values),
      () => addPreset(values),
    );
    if (saved) leaveEditing();
  };

  const startEditing = (preset: Preset) => {
    editor.startEditing(preset.id);
    setForm(presetFormOf(preset));
  };

  const remove = (preset: Preset) =>
    editor.remove(preset.id, textField(preset, "name"), presetDeleteQuestion(preset), deletePreset);

  if (!isOpen) return null;
  return (
    <ManagerDialog
      icon={SlidersHorizontal}
      title="Gestión de Presets"
      onClose={onClose}
      initialFocus={nameRef}
      className="max-w-xl"
    >
      <ManagerForm
        heading={editing ? "Editar Preset" : "Nuevo Preset"}
        onCancelEditing={editing ? leaveEditing : undefined}
        onSubmit={submit}
        error={error}
        footer={
          <button
            type="submit"
            disabled={!isNameFilled(form) || saving}
            className="self-end px-4 py-2 rounded-xl text-sm font-semibold text-white bg-violet-600 hover:bg-violet-500 disabled:opacity-50 disabled:cursor-not-allowed"
          >
            {editing ? "Actualizar Preset" : "Guardar Preset"}
          </button>
        }
      >
        <label className="flex flex-col gap-1 text-xs text-slate-400">
          Nombre del preset:
          <input
            aria-label="Nombre del preset:"
            ref={nameRef}
            type="text"
            value={form.name}
            placeholder="Ej. Deep Focus 45/15"
            onChange={(event) => setForm({ ...form, name: event.target.value })}
            className="bg-white/5 border border-white/10 rounded-lg px-3 py-2 text-sm text-white placeholder:text-slate-500"
          />
        </label>
        <div className="grid grid-cols-4 gap-2">
          {presetNumberFields.map(({ field, label, min, max }) => (
            <label key={field} className="flex flex-col gap-1 text-xs text-slate-400">
              {label}
              <NumberBox
                aria-label={label}
                required
                min={min}
                max={max}
                step={1}
                value={form[field]}
                onValueChange={(value) => setForm({ ...form, [field]: value })}
                className="bg-white/5 border border-white/10 rounded-lg px-2 py-2 text-sm text-white tabular-nums"
              />
            </label>
          ))}
        </div>
      </ManagerForm>

      <ul className="flex flex-col gap-2 mb-5" aria-label="Presets">
        {presets.map((preset, index) => (
          <li
            key={recordKey(preset, index)}
            data-entry-id={recordId(preset) ?? undefined}
            className={clsx(
              "flex items-center justify-between gap-3 rounded-xl px-4 py-3 border",
              recordId(preset) === editingId && editing
                ? "bg-white/15 border-white/20"
                : "bg-white/5 border-slate-400/25",
            )}
          >
            <div className="min-w-0">
              <div
                className="text-sm font-medium text-white truncate"
                title={textField(preset, "name")}
              >
                {textField(preset, "name")}
              </div>
              <div className="text-xs text-slate-400">{presetSummary(preset)}</div>
            </div>
            {/* The store finds a preset by its identifier: one without a text identifier cannot be changed. */}
            {recordId(preset) !== null && (
              <div className="flex items-center gap-1 shrink-0">
                <EditEntryButton
                  noun="preset"
                  name={textField(preset, "name")}
                  onClick={() => startEditing(preset)}
                />
                {presets.length > 1 && (
                  <DeleteEntryButton
                    noun="preset"
                    name={textField(preset, "name")}
                    onClick={() => void remove(preset)}
                  />
                )}
              </div>
            )}
          </li>
        ))}
      </ul>
    </ManagerDialog>
  );
}
