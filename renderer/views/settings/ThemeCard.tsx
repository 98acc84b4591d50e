import clsx from "clsx";
import { themeTable, type ThemeId } from "../../kit/themes";
import { previewBackground } from "./appearanceChoices";

export interface ThemeCardProps {
  themeId: ThemeId;
  selected: boolean;
  onSelect: (themeId: ThemeId) => void;
}

/** A button that shows one colour theme: its preview, name and description. */
export function ThemeCard({ themeId, selected, onSelect }: ThemeCardProps) {
  const { name, description } = themeTable[themeId];
  return (
    <button
      type="button"
      data-theme-card={themeId}
      aria-pressed={selected}
      onClick={() => onSelect(themeId)}
      className={clsx(
        "theme-card w-full min-w-0 text-left rounded-2xl p-3 border flex flex-col gap-3 transition-colors duration-200",
        selected ? "theme-card-selected" : "glass-subtle hover:border-white/30",
      )}
    >
      <span
        aria-hidden="true"
        className="theme-preview block h-16 w-full rounded-xl border border-white/20"
        style={{ background: previewBackground(themeId) }}
      >
        <span className="theme-preview-glass" />
      </span>
      <span className="flex flex-col gap-1 px-0.5">
        <span className="flex items-center gap-2">
          <span className="text-sm font-semibold text-white">{name}</span>
          {selected && (
            <span className="rounded-full px-2 py-px text-[10px] font-bold tracking-wider border border-current text-violet-300">
              ACTIVO
            </span>
          )}
        </span>
        <span className="text-xs text-slate-400">{description}</span>
      </span>
    </button>
  );
}
