// Desktop notifications with the permission steps: the page remembers an
// answer once the shell has given one, asks while it is undecided, and
// requests the permission while it is not granted.
//
// Shell operations (`<module>:<operation>`, arguments, answer):
// - `notification:is_permission_granted` {} -> bool
// - `notification:request_permission`    {} -> "granted" | "denied" | "default"
// - `notification:notify` {title, body, silent: true} -> null (not awaited)
import { invoke } from "../host";

type Permission = "granted" | "denied" | "default";

export function createNotifier() {
  let permission: Permission = "default";

  async function permitted(): Promise<boolean> {
    if (permission === "default") {
      permission = (await invoke<boolean>("notification:is_permission_granted"))
        ? "granted"
        : "default";
    }
    if (permission === "granted") return true;
    const answer = await invoke<Permission>("notification:request_permission");
    if (answer === "granted" || answer === "denied") permission = answer;
    return answer === "granted";
  }

  return async function notify(title: string, body: string): Promise<void> {
    try {
      if (!(await permitted())) return;
      // The phase end goes on at once; a notification that cannot be shown
      // is not worth holding it up or telling the user.
      invoke("notification:notify", { title, body, silent: true }).catch(() => undefined);
    } catch (error) {
      console.warn("No se pudo mostrar la notificación del sistema:", error);
    }
  };
}
