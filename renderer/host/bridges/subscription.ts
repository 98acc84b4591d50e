// Listening from an effect. A bridge's listening method completes only once
// the host knows the page listens; an effect can be cleaned up before that.
// `subscribe` gives back a clean-up that can run at any time: the handler is
// silenced at once, and a registration that completes later is removed then.
import type { UnlistenFn } from "../host";

export function subscribe<A extends unknown[]>(
  listenWith: (handler: (...args: A) => void) => Promise<UnlistenFn>,
  handler: (...args: A) => void,
): () => void {
  let active = true;
  let remove: UnlistenFn | null = null;
  listenWith((...args) => {
    if (active) handler(...args);
  }).then(
    (unlisten) => {
      if (active) remove = unlisten;
      else unlisten();
    },
    (error) => {
      if (active) console.warn("No se pudo escuchar un evento de la aplicación:", error);
    },
  );
  return () => {
    if (!active) return;
    active = false;
    remove?.();
    remove = null;
  };
}
