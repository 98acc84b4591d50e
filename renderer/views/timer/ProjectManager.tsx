import clsx from "clsx";
import { Archive, Check, Sparkles } from "lucide-react";
import { useState, type FormEvent } from "react";
import { DeleteEntryButton, EditEntryButton } from "../../kit/EntryButtons";
import { IconButton } from "../../kit/IconButton";
import { ManagerDialog } from "../../kit/ManagerDialog";
import { ManagerForm } from "../../kit/ManagerForm";
import { useDataStore } from "../../state/dataStore";
import { projectPalette } from "../../model/defaults";
import {
  canDeleteProject,
  defaultProjectColor,
  listedProjects,
  paletteColorNames,
  paletteColorOf,
  projectDeleteQuestion,
  submittedProjectName,
} from "./projectForm";
import { saveError } from "../../state/saveOutcome";
import { announce } from "../../state/announcer";
import { useEntryEditor } from "./useEntryEditor";
import { flagField, recordId, recordKey, textField } from "../../model/recordFields";
import type { Project } from "../../model/types";

export interface ProjectManagerProps {
  isOpen: boolean;
  onClose: () => void;
}

/**
 * "Gestión de Proyectos": creates, renames, recolours, archives and deletes
 * projects. Its form lives as long as its owner, so closing and opening it
 * again finds the name, the colour and the project being edited as they were
 * left. A save that fails keeps what was typed and shows the store's error.
 */
export function ProjectManager({ isOpen, onClose }: ProjectManagerProps) {
  const projects = useDataStore((state) => state.projects);
  const addProject = useDataStore((state) => state.addProject);
  const updateProject = useDataStore((state) => state.updateProject);
  const archiveProject = useDataStore((state) => state.archiveProject);
  const deleteProject = useDataStore((state) => state.deleteProject);

  const [name, setName] = useState("");
  // A stored colour outside the palette is kept (no swatch marked) until one is chosen.
  const [color, setColor] = useState<string>(defaultProjectColor);
  const [showArchived, setShowArchived] = useState(false);
  const editor = useEntryEditor(
    projects,
    () => {
      setName("");
      setColor(defaultProjectColor);
    },
    "Proyecto",
  );
  const { editing, error, setError, saving, nameRef } = editor;

  if (!isOpen) return null;

  const listed = listedProjects(projects, showArchived);
  const deletable = canDeleteProject(projects);
  const chosenSwatch = paletteColorOf(color);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const trimmed = submittedProjectName(name);
    if (trimmed === null || saving) return;
    const saved = await editor.save(
      trimmed,
      (id) => updateProject(id, { name: trimmed, color }),
      () => addProject({ name: trimmed, color }),
    );
    if (!saved) return;
    setName("");
    // The chosen colour stays for the next project. A colour from outside the
    // palette (an imported project's) belongs to that project alone: a new
    // one takes the palette's first instead.
    setColor(chosenSwatch ?? defaultProjectColor);
  };

  const startEditing = (project: Project) => {
    editor.startEditing(project.id);
    setName(textField(project, "name"));
    setColor(textField(project, "color", defaultProjectColor));
  };

  // The button's name turns over with the state, and the bus tells no
  // change of a name: the change is told once it is saved.
  const toggleArchived = async (project: Project) => {
    const archiving = !flagField(project, "isArchived");
    const failure = await saveError(() => archiveProject(project.id, archiving));
    setError(failure);
    if (failure !== null) return;
    const name = textField(project, "name");
    announce(archiving ? `Proyecto archivado: ${name}.` : `Proyecto desarchivado: ${name}.`);
  };

  const remove = (project: Project) =>
    editor.remove(
      project.id,
      textField(project, "name"),
      projectDeleteQuestion(project),
      deleteProject,
    );

  return (
    <ManagerDialog
      icon={Sparkles}
      title="Gestión de Proyectos"
      onClose={onClose}
      initialFocus={nameRef}
      className="max-w-lg"
    >
      <ManagerForm
        heading={editing ? "Editar Proyecto" : "Nuevo Proyecto"}
        onCancelEditing={editing ? editor.leaveEditing : undefined}
        onSubmit={submit}
        error={error}
      >
        <div className="flex gap-2">
          <input
            ref={nameRef}
            type="text"
            aria-label="Nombre del proyecto"
            value={name}
            placeholder="Nombre del proyecto..."
            onChange={(event) => setName(event.target.value)}
            className="flex-1 min-w-0 bg-white/5 border border-white/10 rounded-lg px-3 py-2 text-sm text-white placeholder:text-slate-500"
          />
          <button
            type="submit"
            disabled={submittedProjectName(name) === null || saving}
            className="px-4 py-2 rounded-lg text-sm font-semibold text-white bg-violet-600 hover:bg-violet-500 disabled:opacity-50 disabled:cursor-not-allowed"
          >
            {editing ? "Guardar" : "Crear"}
          </button>
        </div>
        <div className="flex items-center gap-3">
          <div className="text-xs text-slate-400">Color:</div>
          <div role="radiogroup" aria-label="Color" className="flex items-center gap-2">
            {projectPalette.map((swatch) => {
              const chosen = swatch === chosenSwatch;
              return (
                <button
                  key={swatch}
                  type="button"
                  role="radio"
                  aria-checked={chosen}
                  aria-label={paletteColorNames[swatch] ?? swatch}
                  onClick={() => setColor(swatch)}
                  className={clsx(
                    "w-6 h-6 rounded-full flex items-center justify-center transition",
                    chosen ? "scale-125 ring-2 ring-white" : "opacity-60 hover:opacity-100",
                  )}
                  style={{ background: swatch }}
                >
                  {chosen && <Check aria-hidden="true" className="w-3.5 h-3.5 text-white" />}
                </button>
              );
            })}
          </div>
        </div>
      </ManagerForm>

      <div className="flex items-center justify-between mb-2">
        <h3 className="text-sm font-semibold text-slate-200">
          Proyectos existentes ({listed.length})
        </h3>
        <label className="flex items-center gap-2 text-xs text-slate-400">
          <input
            type="checkbox"
            className="w-3.5 h-3.5 accent-violet-500"
            checked={showArchived}
            onChange={(event) => setShowArchived(event.target.checked)}
          />
          Mostrar archivados
        </label>
      </div>
      <ul aria-label="Proyectos" className="h-56 overflow-y-auto flex flex-col gap-2 mb-5 pr-1">
        {listed.map((project, index) => {
          const archived = flagField(project, "isArchived");
          const projectName = textField(project, "name");
          return (
            <li
              key={recordKey(project, index)}
              data-entry-id={recordId(project) ?? undefined}
              className={clsx(
                "flex items-center gap-3 rounded-xl px-3 py-2 bg-white/5 border border-slate-400/25",
                archived && "opacity-50",
              )}
            >
              <span
                aria-hidden="true"
                className="shrink-0 w-3 h-3 rounded-full"
                style={{ background: textField(project, "color") }}
              />
              <span className="flex-1 min-w-0 truncate text-sm text-white" title={projectName}>
                {projectName}
              </span>
              {archived && (
                <span className="text-[10px] uppercase tracking-wide text-slate-400 border border-white/15 rounded px-1.5 py-0.5">
                  Archivado
                </span>
              )}
              {/* The store finds a project by its identifier: one without a text identifier cannot be changed. */}
              {recordId(project) !== null && (
                <>
                  <EditEntryButton
                    noun="proyecto"
                    name={projectName}
                    onClick={() => startEditing(project)}
                  />
                  <IconButton
                    icon={Archive}
                    title={archived ? "Desarchivar proyecto" : "Archivar proyecto"}
                    label={`${archived ? "Desarchivar" : "Archivar"} proyecto ${projectName}`}
                    onClick={() => void toggleArchived(project)}
                    className={clsx(
                      "w-8 h-8 rounded-lg flex items-center justify-center hover:bg-white/10",
                      archived ? "text-amber-300" : "text-slate-300 hover:text-white",
                    )}
                  />
                  {deletable && (
                    <DeleteEntryButton
                      noun="proyecto"
                      name={projectName}
                      onClick={() => void remove(project)}
                    />
                  )}
                </>
              )}
            </li>
          );
        })}
      </ul>
    </ManagerDialog>
  );
}
