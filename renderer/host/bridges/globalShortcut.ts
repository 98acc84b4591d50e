// The page's global play/pause shortcut. Register and unregister-all run one
// at a time in call order: a registration first releases the previous
// accelerator, and an unregister-all queued before a registration has
// finished before it starts.
//
// Shell operations (`<module>:<operation>`, arguments, answer):
// - `global-shortcut:register`       {shortcuts: string[]} -> null; refused with a text
// - `global-shortcut:unregister`     {shortcuts: string[]} -> null
// - `global-shortcut:unregister_all` {}                    -> null
// - `global-shortcut:unavailable_reason` {}                -> null, or the text that says
//   why this session gives no program a global shortcut (a Wayland session)
// Key events arrive as `global-shortcut:event` {shortcut, state}, only in the
// view that registered the shortcut, with `shortcut` the text it registered.
import { emit, invoke, listen, type UnlistenFn } from "../host";
import { GLOBAL_SHORTCUT_EVENT, SHORTCUT_KEY_EVENT } from "./events";
import type { GlobalShortcutEvent, OperationResult } from "../../model/messages";

export const SHORTCUT_REFUSED = "El atajo está en uso o no es válido.";

function errorText(error: unknown): string {
  return typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
}

export function createGlobalShortcut() {
  let registeredAccelerator: string | null = null;
  // Accelerators whose key events this page acts on: the registered one and
  // one whose registration is under way (a press may arrive before the answer).
  const armed = new Set<string>();
  // Each operation waits for the previous one to settle, not to succeed: one
  // failure must not make every later shortcut operation fail until a reload.
  let shortcutQueue: Promise<unknown> = Promise.resolve();
  let keyListener: Promise<UnlistenFn> | null = null;

  function enqueue<T>(operation: () => Promise<T>): Promise<T> {
    const run = shortcutQueue.then(operation, operation);
    shortcutQueue = run.catch(() => undefined);
    return run;
  }

  function onKey(event: GlobalShortcutEvent): void {
    if (event.state !== "Pressed" || !armed.has(event.shortcut)) return;
    emit(GLOBAL_SHORTCUT_EVENT).catch(() => undefined);
  }

  // The page listens for key events before its first registration, so no
  // press can come before the host knows where to send it.
  function ensureKeyListener(): Promise<UnlistenFn> {
    if (!keyListener) {
      keyListener = listen<GlobalShortcutEvent>(SHORTCUT_KEY_EVENT, (event) =>
        onKey(event.payload),
      );
      keyListener.catch(() => {
        keyListener = null;
      });
    }
    return keyListener;
  }

  async function registerOne(accelerator: string): Promise<void> {
    armed.add(accelerator);
    try {
      await ensureKeyListener();
      await invoke("global-shortcut:register", { shortcuts: [accelerator] });
    } catch (error) {
      armed.delete(accelerator);
      throw error;
    }
  }

  async function register(accelerator: string): Promise<OperationResult> {
    if (accelerator === registeredAccelerator) return { success: true };
    const previous = registeredAccelerator;
    if (previous !== null) {
      try {
        await invoke("global-shortcut:unregister", { shortcuts: [previous] });
      } catch (error) {
        // The previous shortcut may still be held; it stays the current one.
        return { success: false, error: errorText(error) };
      }
      armed.delete(previous);
    }
    try {
      await registerOne(accelerator);
      registeredAccelerator = accelerator;
      return { success: true };
    } catch (error) {
      registeredAccelerator = null;
      if (previous !== null) {
        try {
          await registerOne(previous);
          registeredAccelerator = previous;
        } catch {
          // Nothing is registered now; the caller hears of the first failure.
        }
      }
      return {
        success: false,
        error: error instanceof Error ? error.message : SHORTCUT_REFUSED,
      };
    }
  }

  async function unregisterAll(): Promise<void> {
    await invoke("global-shortcut:unregister_all");
    registeredAccelerator = null;
    armed.clear();
  }

  return {
    registerGlobalShortcut: (accelerator: string): Promise<OperationResult> =>
      enqueue(() => register(accelerator)),
    unregisterGlobalShortcut: (): Promise<void> => enqueue(unregisterAll),
    /** The accelerator this page holds, or null. */
    registeredAccelerator: (): string | null => registeredAccelerator,
    /** Why no global shortcut can be had in this session, or null where one can. */
    unavailableReason: async (): Promise<string | null> => {
      const reason = await invoke<unknown>("global-shortcut:unavailable_reason");
      return typeof reason === "string" && reason !== "" ? reason : null;
    },
  };
}
