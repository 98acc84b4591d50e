// The projects editor's rules: what its list shows, when a project may be
// deleted, and what a submitted name becomes.
import { projectPalette } from "../../model/defaults";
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

export function listedProjects(projects: readonly Project[], showArchived: boolean): Project[] {
  return showArchived ? [...projects] : projects.filter((project) => project.isArchived !== true);
}

/** At least one project always remains; archived ones count. */
export function canDeleteProject(projects: readonly Project[]): boolean {
  return projects.length > 1;
}

/** The palette colour a stored colour names, or null (an imported colour outside the palette). */
export function paletteColorOf(color: string): string | null {
  return projectPalette.includes(color) ? color : null;
}

export function projectDeleteQuestion(project: Project): string {
  return `¿Eliminar el proyecto "${project.name}"?`;
}
