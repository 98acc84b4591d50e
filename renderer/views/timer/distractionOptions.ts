// The categories offered by the distraction list, grouped as the list shows them.
import type { DistractionCategory } from "../../model/types";

export const distractionPlaceholder = "Categoría…";

export const distractionGroups: readonly {
  label: string;
  entries: readonly { category: DistractionCategory; label: string }[];
}[] = [
  {
    label: "Internas",
    entries: [
      { category: "pensamientos", label: "Pensamientos" },
      { category: "cansancio", label: "Cansancio" },
    ],
  },
  {
    label: "Externas",
    entries: [
      { category: "ruido", label: "Ruido" },
      { category: "móvil", label: "Móvil" },
      { category: "personas", label: "Personas" },
    ],
  },
  { label: "Otra", entries: [{ category: "otra", label: "Otra" }] },
];
