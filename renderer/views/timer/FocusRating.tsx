// Asks how well the user concentrated in the work session just recorded, and
// stores a rating from 1 to 5 with an optional note on it. The backdrop lets
// the pointer through, so the window below stays usable while it is open.
import { findRecord, textField } from "../../model/recordFields";
import { Star, X } from "lucide-react";
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { useDataStore } from "../../state/dataStore";
import { announce } from "../../state/announcer";
import { saveError } from "../../state/saveOutcome";
import { NOTE_MAX_LENGTH, RATINGS, ratingChanges, ratingForKey } from "./focusRatingForm";

/** The key that brings the focus back into the dialog, and the line that says so in it. */
const backKey = "F6";
export const backKeyHint = "F6 devuelve el teclado a esta valoración.";

export function FocusRating() {
  const pendingId = useDataStore((state) => state.pendingRatingSessionId);
  const session = useDataStore((state) =>
    pendingId === null ? undefined : findRecord(state.sessions, pendingId),
  );
  const titleId = useId();
  const bodyId = useId();
  const noteRef = useRef<HTMLTextAreaElement>(null);
  const middleRef = useRef<HTMLButtonElement>(null);
  const dialogRef = useRef<HTMLDivElement>(null);
  const [draft, setDraft] = useState({ sessionId: "", note: "" });
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const sessionId = textField(session, "id");
  // The note starts from what the awaited session holds each time the dialog
  // opens for a session; typing changes only the draft.
  if (draft.sessionId !== sessionId) {
    setDraft({
      sessionId,
      note: textField(session, "focusNote"),
    });
    setError(null);
  }

  useEffect(() => {
    if (!sessionId) return undefined;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const dialog = dialogRef.current;
    middleRef.current?.focus();
    return () => {
      // Back to where the user was, unless they have since moved on in the
      // window below, which stays usable while the dialog is open.
      const active = document.activeElement;
      const focusLeftHere = active === null || active === document.body || dialog?.contains(active);
      if (focusLeftHere && previous?.isConnected) previous.focus();
    };
  }, [sessionId]);

  // The window below stays usable, so Tab may leave the dialog; F6 brings
  // the keyboard back to it from anywhere in the window.
  useEffect(() => {
    if (!sessionId) return undefined;
    const onWindowKey = (event: globalThis.KeyboardEvent) => {
      if (event.code !== backKey || event.ctrlKey || event.altKey || event.metaKey) return;
      if (dialogRef.current?.contains(document.activeElement)) return;
      event.preventDefault();
      middleRef.current?.focus();
    };
    window.addEventListener("keydown", onWindowKey);
    return () => window.removeEventListener("keydown", onWindowKey);
  }, [sessionId]);

  if (!session) return null;

  const skip = () => {
    if (saving) return;
    useDataStore.getState().setPendingRatingSession(null);
  };

  const rate = async (rating: number) => {
    if (saving) return;
    setSaving(true);
    setError(null);
    const changes = ratingChanges(rating, draft.note);
    const failure = await saveError(() =>
      useDataStore.getState().updateSession(sessionId, changes),
    );
    setSaving(false);
    // A refused or failed save keeps the form, so nothing typed is lost.
    if (failure !== null) {
      setError(failure);
      return;
    }
    announce(`Valoración guardada: ${rating} de 5.`);
    if (useDataStore.getState().pendingRatingSessionId === sessionId) {
      useDataStore.getState().setPendingRatingSession(null);
    }
  };

  // The dialog's keys never reach the page's shortcuts: Escape must not also
  // ask to reset the timer, and Space on a button must not toggle it.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const inNote = event.target === noteRef.current;
    if (event.key === "Escape") {
      event.stopPropagation();
      event.preventDefault();
      skip();
      return;
    }
    const rating =
      inNote || event.ctrlKey || event.altKey || event.metaKey ? null : ratingForKey(event.key);
    if (rating !== null) {
      event.stopPropagation();
      event.preventDefault();
      void rate(rating);
      return;
    }
    const onButton = event.target instanceof HTMLButtonElement;
    if ((onButton || inNote) && (event.key === " " || event.key === "Enter")) {
      event.stopPropagation();
    }
  };

  return (
    // Above every dialog: one that is open beneath must not make it inert.
    <div
      data-stays-live=""
      className="fixed inset-0 z-[70] flex items-center justify-center p-4 bg-slate-950/60 backdrop-blur-sm pointer-events-none"
    >
      <div
        ref={dialogRef}
        role="dialog"
        aria-labelledby={titleId}
        aria-describedby={bodyId}
        tabIndex={-1}
        onKeyDown={onKeyDown}
        className="relative pointer-events-auto w-full max-w-md outline-none"
      >
        {/* Where the backdrop blur is not drawn (software rendering), the
            translucent panel would show the view behind it through the text. */}
        <div
          aria-hidden="true"
          className="absolute inset-0 rounded-glass"
          style={{ background: "color-mix(in srgb, var(--background), transparent 10%)" }}
        />
        <div className="glass-strong relative rounded-glass p-6 text-slate-100">
          <div className="flex items-start justify-between gap-4">
            <div>
              <h2 id={titleId} className="text-lg font-semibold text-white">
                ¿Cómo fue tu concentración?
              </h2>
              <p id={bodyId} className="mt-1 text-sm text-slate-400">
                Valora esta sesión del 1 al 5. Puedes responder con el teclado.
              </p>
              <p className="mt-1 text-xs text-slate-400">{backKeyHint}</p>
            </div>
            <button
              type="button"
              aria-label="Omitir valoración"
              onClick={skip}
              className="glass-btn rounded-full p-2 text-slate-300"
            >
              <X size={16} />
            </button>
          </div>

          <div className="mt-5 grid grid-cols-5 gap-2">
            {RATINGS.map((rating) => (
              <button
                key={rating}
                ref={rating === 3 ? middleRef : undefined}
                type="button"
                aria-label={`Valoración ${rating} de 5`}
                title={`${rating} de 5`}
                disabled={saving}
                onClick={() => void rate(rating)}
                className="glass-btn flex flex-col items-center gap-1 rounded-glass-sm py-3 text-slate-100 focus:outline focus:outline-2 focus:outline-offset-2 focus:outline-violet-400 disabled:opacity-60"
              >
                <Star size={20} className="text-amber-300" />
                <span className="text-sm font-semibold tabular-nums">{rating}</span>
              </button>
            ))}
          </div>

          <label className="mt-5 block text-xs font-medium uppercase tracking-wide text-slate-400">
            Nota opcional
            <textarea
              ref={noteRef}
              aria-label="Nota opcional"
              rows={2}
              maxLength={NOTE_MAX_LENGTH}
              value={draft.note}
              onChange={(event) => setDraft({ sessionId, note: event.target.value })}
              placeholder="¿Qué ayudó o dificultó tu concentración?"
              className="mt-2 block w-full resize-none rounded-glass-sm border border-white/10 bg-white/5 px-3 py-2 text-sm normal-case tracking-normal text-slate-100 placeholder:text-slate-500 focus:border-violet-400/60 focus:outline-none"
            />
          </label>

          {error !== null && (
            <p role="alert" className="mt-3 text-sm text-rose-300">
              {error}
            </p>
          )}

          <div className="mt-5 flex justify-end">
            <button
              type="button"
              onClick={skip}
              disabled={saving}
              className="glass-btn rounded-glass-sm px-4 py-2 text-sm text-slate-200"
            >
              Omitir
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
