// What the view benchmarks share: a 100,000-session history in the data
// store, views mounted and unmounted inside act(), a button clicked by its
// text or accessible name, and the store changes that a new, edited or
// deleted session makes (each a new list, as the store's actions make it).
import { act, createElement, type ComponentType } from "react";
import { createRoot, type Root } from "react-dom/client";
import { withFirst, withReplaced, without } from "../model/listChanges";
import { useDataStore } from "../state/dataStore";
import type { Session } from "../model/types";
import { finishedSession, history, NOW, projects, tasks } from "./history";

// Without this React warns on every update made outside a test's act().
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export const COUNT = 100_000;
export { NOW };

export interface OpenView {
  root: Root;
  host: HTMLElement;
}

export function putInStore(sessions: Session[]): void {
  useDataStore.setState({ sessions, projects, tasks, isLoaded: true, isDocumentLoaded: true });
}

export function openView(view: ComponentType): OpenView {
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  act(() => root.render(createElement(view)));
  return { root, host };
}

export function closeView({ root, host }: OpenView): void {
  act(() => root.unmount());
  host.remove();
}

/** Clicks the first button whose text or accessible name is `name`. */
export function click(host: HTMLElement, name: string): void {
  const button = [...host.querySelectorAll("button")].find(
    (item) => item.textContent?.trim() === name || item.getAttribute("aria-label") === name,
  );
  if (!button) throw new Error(`no button ${name}`);
  act(() => button.click());
}

/**
 * The store's changes of one session, each giving a new list with the
 * change recorded as the store records it: a session in front
 * (addSession), one record replaced by a changed copy (updateSession), one
 * record left out (deleteSession). Each is made from the list before, as
 * the store makes it, at a place that moves through the list.
 */
export function sessionChanges(base: Session[]) {
  let current = base;
  let serial = 0;
  return {
    reset(list: Session[] = base) {
      current = list;
    },
    current: () => current,
    added(): Session[] {
      serial += 1;
      current = withFirst(current, finishedSession(serial));
      return current;
    },
    edited(): Session[] {
      serial += 1;
      const chosen = current[(serial * 7919) % current.length];
      const change = serial % 2 === 0 ? 60 : -60;
      current = withReplaced(
        current,
        (session) => session === chosen,
        (session) => ({ ...session, durationSec: session.durationSec + change }),
      );
      return current;
    },
    /** The same, with the session's times moved by a minute, as an edit in the session form does. */
    editedTimes(): Session[] {
      serial += 1;
      const chosen = current[(serial * 7919) % current.length];
      const shift = (text: string) => new Date(Date.parse(text) + 60_000).toISOString();
      current = withReplaced(
        current,
        (session) => session === chosen,
        (session) => ({
          ...session,
          startedAt: shift(session.startedAt),
          endedAt: shift(session.endedAt),
        }),
      );
      return current;
    },
    deleted(): Session[] {
      serial += 1;
      const chosen = current[(serial * 7919) % current.length];
      current = without(current, (session) => session === chosen);
      return current;
    },
  };
}

export const sessions = history(COUNT);
