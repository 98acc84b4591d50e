import { Keyboard } from "lucide-react";
import { SettingsCard } from "./SettingsCard";
import { windowShortcuts } from "./shortcutTexts";

/** The card that lists the main window's keyboard shortcuts. */
export function WindowShortcutsCard() {
  return (
    <SettingsCard icon={Keyboard} title="Atajos de Teclado (Ventana Activa)">
      <ul className="flex flex-col gap-1.5">
        {windowShortcuts.map(([description, keys]) => (
          <li
            key={description}
            className="flex items-center justify-between gap-4 rounded-xl px-3.5 py-2 bg-white/5 border border-slate-400/20"
          >
            <span className="text-sm text-slate-300">{description}</span>
            <kbd className="key-cap shrink-0 rounded-lg px-2 py-1 font-mono text-xs whitespace-nowrap bg-white/10 border border-slate-400/40 text-white">
              {keys}
            </kbd>
          </li>
        ))}
      </ul>
    </SettingsCard>
  );
}
