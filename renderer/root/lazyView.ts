// Views whose script is fetched apart from the page's own: on their first
// drawing, or ahead of it by `preload`. The root asks `viewIsPending` to
// know whether showing a view would have to wait for its script.
import { lazy, type ComponentType } from "react";

export interface LazyView {
  View: ComponentType;
  /** Starts fetching the script, once; resolves when the view can be drawn. */
  preload(): Promise<void>;
}

const arrivedOf = new WeakMap<ComponentType, () => boolean>();

export function lazyView(load: () => Promise<ComponentType>): LazyView {
  let arrived = false;
  let loading: Promise<{ default: ComponentType }> | undefined;
  const fetchView = () =>
    (loading ??= load().then((component) => {
      arrived = true;
      return { default: component };
    }));
  const View = lazy(fetchView);
  arrivedOf.set(View, () => arrived);
  return { View, preload: () => fetchView().then(() => undefined) };
}

/** Whether drawing `view` would wait for its script: only a lazy view whose script has not arrived. */
export function viewIsPending(view: ComponentType | undefined): boolean {
  const arrived = view ? arrivedOf.get(view) : undefined;
  return arrived !== undefined && !arrived();
}
