import { Globe } from "lucide-react";
import { useEffect, useId, useState } from "react";
import { systemBridge } from "../../host/bridges/systemBridge";
import { useDataStore } from "../../state/dataStore";
import { defaultGlobalPlayPauseShortcut } from "../../model/defaults";
import { SettingsCard } from "./SettingsCard";
import type { SettingsNotices } from "./settingsNotices";
import {
  disabledText,
  initialAccelerator,
  registeredText,
  registerFailedText,
  savedText,
  updatedText,
  updateFailedText,
} from "./shortcutTexts";
import { ToggleRow } from "./ToggleRow";

/** A registration that could not even be asked for reads as a refusal. */
async function register(accelerator: string) {
  try {
    return await systemBridge.registerGlobalShortcut(accelerator);
  } catch (error) {
    return { success: false as const, error: typeof error === "string" ? error : "" };
  }
}

/**
 * The card of the system-wide play/pause shortcut: its switch and the
 * accelerator field. The field's text is used exactly as typed; the shell
 * decides what it accepts. While the feature is on, a setting changes only
 * after the shell agreed.
 */
export function GlobalShortcutCard({ showSuccess, showError }: SettingsNotices) {
  const enabled = useDataStore((state) => state.settings.enableGlobalShortcuts) === true;
  const stored: unknown = useDataStore((state) => state.settings.globalPlayPauseShortcut);
  const updateSettings = useDataStore((state) => state.updateSettings);
  const [accelerator, setAccelerator] = useState(() => initialAccelerator(stored));
  const [busy, setBusy] = useState(false);
  const [unavailable, setUnavailable] = useState<string | null>(null);
  const fieldId = useId();

  // A session that gives no program a global shortcut (Wayland) is told in
  // the card, with what works instead, before the switch is even tried.
  useEffect(() => {
    let current = true;
    systemBridge.globalShortcutUnavailableReason().then(
      (reason) => {
        if (current) setUnavailable(reason);
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, []);

  const run = async (operation: () => Promise<void>) => {
    setBusy(true);
    try {
      await operation();
    } finally {
      setBusy(false);
    }
  };

  const switchOn = async () => {
    const result = await register(accelerator);
    if (!result.success) {
      showError(result.error || registerFailedText);
      return;
    }
    await updateSettings({ enableGlobalShortcuts: true, globalPlayPauseShortcut: accelerator });
    showSuccess(registeredText(accelerator));
  };

  const switchOff = async () => {
    // A failed release is left unreported, and the setting then stays on.
    await systemBridge.unregisterGlobalShortcut();
    await updateSettings({ enableGlobalShortcuts: false });
    showSuccess(disabledText);
  };

  const save = async () => {
    if (!enabled) {
      // Only kept for later: switching the feature on asks the shell and
      // reports a refusal then, with nothing switched on.
      await updateSettings({ globalPlayPauseShortcut: accelerator });
      showSuccess(savedText(accelerator));
      return;
    }
    const result = await register(accelerator);
    if (!result.success) {
      showError(result.error || updateFailedText);
      return;
    }
    await updateSettings({ globalPlayPauseShortcut: accelerator });
    showSuccess(updatedText(accelerator));
  };

  return (
    <SettingsCard icon={Globe} title="Atajo Global del Sistema">
      <ToggleRow
        title="Activar atajo en segundo plano"
        help="Permite iniciar o pausar Quillmet desde cualquier otra ventana o juego."
        checked={enabled}
        disabled={busy}
        onChange={(checked) => {
          run(checked ? switchOn : switchOff).catch(() => undefined);
        }}
      />
      {unavailable !== null && (
        <p role="note" className="text-xs text-amber-300">
          {unavailable}
        </p>
      )}
      <form
        className="flex flex-col gap-2"
        onSubmit={(event) => {
          event.preventDefault();
          if (!busy) run(save).catch(() => undefined);
        }}
      >
        <label htmlFor={fieldId} className="text-sm text-slate-300">
          Combinación de teclas global:
        </label>
        <div className="flex items-center gap-2">
          <input
            id={fieldId}
            type="text"
            value={accelerator}
            placeholder={defaultGlobalPlayPauseShortcut}
            spellCheck={false}
            autoComplete="off"
            onChange={(event) => setAccelerator(event.target.value)}
            className="settings-input flex-1 min-w-0 rounded-xl px-3 py-2 font-mono text-xs bg-white/10 border border-white/15 text-white placeholder:text-slate-500"
          />
          <button
            type="submit"
            disabled={busy}
            className="shrink-0 rounded-xl px-4 py-2 text-sm font-semibold text-white bg-violet-600 hover:bg-violet-500 disabled:opacity-50"
          >
            Guardar
          </button>
        </div>
      </form>
      <p className="text-xs text-slate-400">
        Formato compatible:{" "}
        <code className="font-mono text-violet-300">CommandOrControl+Alt+Space</code>,{" "}
        <code className="font-mono text-violet-300">Control+Shift+P</code>. Si entra en conflicto
        con otro programa, el sistema te avisará.
      </p>
    </SettingsCard>
  );
}
