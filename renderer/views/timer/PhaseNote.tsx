import { FileText } from "lucide-react";
import { useTimerStore } from "../../state/useTimerStore";

/** The phase's note; every keystroke goes to the engine, which records it with the phase. */
const placeholder = "¿En qué estás trabajando ahora mismo? (Nota opcional)...";

export function PhaseNote() {
  const note = useTimerStore((state) => state.note);
  const setNote = useTimerStore((state) => state.setNote);
  return (
    <div className="flex items-center gap-3">
      <FileText aria-hidden="true" className="w-4 h-4 shrink-0 text-violet-300" />
      <input
        type="text"
        aria-label="Nota"
        value={note}
        placeholder={placeholder}
        // The field is narrower than its hint at the default size: the hint
        // ends in an ellipsis and reads whole as the tooltip.
        title={note === "" ? placeholder : undefined}
        onChange={(event) => setNote(event.target.value)}
        className="flex-1 min-w-0 text-ellipsis bg-white/5 border border-white/10 rounded-lg px-3 py-2 text-sm text-white placeholder:text-slate-500"
      />
    </div>
  );
}
