import { Plus, Trash2, type LucideIcon } from "lucide-react";
import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { announce } from "../../state/announcer";
import { withoutEntry, type EntryCheck } from "./avoidLists";
import { SettingsCard } from "./SettingsCard";
import type { SettingsNotices } from "./settingsNotices";

export interface AvoidListCardProps extends SettingsNotices {
  icon: LucideIcon;
  title: string;
  intro: ReactNode;
  fieldLabel: string;
  placeholder: string;
  entries: readonly string[];
  /** "code" shows entries as process names; "text" lets them wrap anywhere. */
  entryStyle: "code" | "text";
  emptyText: string;
  removeTitle: string;
  addedText: string;
  check: (text: string, list: readonly string[]) => EntryCheck;
  onChange: (entries: string[]) => void;
}

/** Where the focus goes once a removed entry's row is gone: the row now at `at`. */
interface Landing {
  at: number;
  /** The list's length once the removal is drawn. */
  length: number;
}

/**
 * One list of the distraction-warning tab: a field that adds a checked entry
 * and a row per entry with its remove button. A refused entry stays in the
 * field so it can be corrected. Removing an entry hands the focus to the
 * next row's button (the last row's, or the field when none is left).
 */
export function AvoidListCard(props: AvoidListCardProps) {
  const { entries, check, onChange, showSuccess, showError } = props;
  const [typed, setTyped] = useState("");
  const [landing, setLanding] = useState<Landing | null>(null);
  const fieldRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLUListElement>(null);

  useLayoutEffect(() => {
    if (landing === null || entries.length !== landing.length) return;
    setLanding(null);
    const rows = listRef.current?.children;
    const row = rows?.[Math.min(landing.at, rows.length - 1)];
    (row?.querySelector("button") ?? fieldRef.current)?.focus();
  }, [landing, entries]);

  const remove = (entry: string, at: number) => {
    const rest = withoutEntry(entries, entry);
    setLanding({ at, length: rest.length });
    onChange(rest);
    announce(`Quitado de la lista: ${entry}.`);
  };

  const add = () => {
    const result = check(typed, entries);
    if (!result.ok) {
      showError(result.error);
      return;
    }
    onChange([...entries, result.entry]);
    setTyped("");
    showSuccess(props.addedText);
  };

  return (
    <SettingsCard icon={props.icon} title={props.title}>
      <p className="text-sm text-slate-300">{props.intro}</p>
      <form
        className="flex items-center gap-2"
        onSubmit={(event) => {
          event.preventDefault();
          add();
        }}
      >
        <input
          ref={fieldRef}
          type="text"
          value={typed}
          aria-label={props.fieldLabel}
          placeholder={props.placeholder}
          spellCheck={false}
          autoComplete="off"
          onChange={(event) => setTyped(event.target.value)}
          className="settings-input flex-1 min-w-0 rounded-xl px-3 py-2 text-sm bg-white/10 border border-white/15 text-white placeholder:text-slate-500"
        />
        <button
          type="submit"
          className="shrink-0 flex items-center gap-1 rounded-xl px-4 py-2 text-sm font-semibold text-white bg-violet-600 hover:bg-violet-500"
        >
          <Plus aria-hidden="true" className="w-4 h-4" /> Añadir
        </button>
      </form>
      {entries.length === 0 ? (
        <p className="text-sm text-slate-400">{props.emptyText}</p>
      ) : (
        <ul ref={listRef} className="flex flex-col gap-1.5">
          {entries.map((entry, index) => (
            <li
              key={`${index}:${entry}`}
              className="flex items-center justify-between gap-3 rounded-xl px-3.5 py-2 bg-white/5 border border-slate-400/20"
            >
              {props.entryStyle === "code" ? (
                <code className="min-w-0 break-all font-mono text-sm text-cyan-300">{entry}</code>
              ) : (
                <span className="min-w-0 break-all text-sm text-slate-200">{entry}</span>
              )}
              <button
                type="button"
                title={props.removeTitle}
                aria-label={`Quitar ${entry}`}
                onClick={() => remove(entry, index)}
                className="shrink-0 rounded-lg p-1.5 text-slate-400 hover:text-rose-400 hover:bg-white/10 transition-colors"
              >
                <Trash2 aria-hidden="true" className="w-4 h-4" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </SettingsCard>
  );
}
