// The projects editor's rules: what its list shows, when a project may be
// deleted, and what a submitted name becomes.
import { projectPalette } from "../../model/defaults";
import { flagField, recordsOf, textField } from "../../model/recordFields";
import type { Project } from "../../model/types";

export const defaultProjectColor = projectPalette[0];

/** What each palette colour is called, for those who do not see the swatches. */
export const paletteColorNames: Readonly<Record<string, string>> = {
  "#8B5CF6": "Violeta",
  "#6366F1": "Índigo",
  "#06B6D4": "Cian",
  "#10B981": "Esmeralda",
  "#F59E0B": "Ámbar",
  "#F43F5E": "Rosa",
  "#EC4899": "Fucsia",
  "#3B82F6": "Azul",
};

/** The trimmed name, or null when nothing is left of it. */
export function submittedProjectName(text: string): string | null {
  const name = text.trim();
  return name === "" ? null : name;
}

/** The projects the list shows; entries of the stored list that are not records are not shown. */
export function listedProjects(projects: readonly Project[], showArchived: boolean): Project[] {
  const records = recordsOf(projects);
  return showArchived
    ? [...records]
    : records.filter((project) => !flagField(project, "isArchived"));
}

/** At least one project always remains; archived ones count, entries that are not records do not. */
export function canDeleteProject(projects: readonly Project[]): boolean {
  return recordsOf(projects).length > 1;
}

/** The palette colour a stored colour names, or null (an imported colour outside the palette). */
export function paletteColorOf(color: unknown): string | null {
  return typeof color === "string" && projectPalette.includes(color) ? color : null;
}

export function projectDeleteQuestion(project: Project): string {
  return `¿Eliminar el proyecto "${textField(project, "name")}"?`;
}
