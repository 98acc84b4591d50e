// A fresh main page for each test: new stores and bridges (the modules are
// loaded anew), the fake host with the shell operations the root uses, fake
// timers and a chosen system preference. `flush` lets the host's answers in.
import { act, render, screen, type RenderResult } from "@testing-library/react";
import { afterEach, beforeAll, vi } from "vitest";
import { defaultStorageData } from "../model/defaults";
import { timerToggleName } from "../model/timer/timerToggle";
import type { Settings, StorageData } from "../model/types";
import { installFakeHost, type FakeHost } from "../test/fakeHost";
import { installFakeStorage, type FakeStorage } from "../test/fakeStorage";

export const START_MS = Date.UTC(2026, 11, 15, 9, 0, 0);

export interface PageOptions {
  label?: string;
  settings?: Partial<Settings> & Record<string, unknown>;
  /** The system's light or dark preference. */
  prefersDark?: boolean;
  /** The window is in full screen when the page starts. */
  fullscreen?: boolean;
  /** Fetches every tab's view before the page is drawn, so that opening a tab shows it at once. */
  loadAllViews?: boolean;
}

export type PageModules = Awaited<ReturnType<typeof loadModules>>;

/**
 * Loads the page's modules, and with `allViews` the views that come apart,
 * as a file's tests will. The first load of a file transforms them, which a
 * loaded machine takes longer over than a test may; later loads (each test's
 * fresh modules) reuse what was transformed and take a fraction of a second.
 */
export async function loadPageModules(options: { allViews?: boolean } = {}): Promise<void> {
  const modules = await loadModules();
  if (options.allViews === true) await modules.appParts.preloadViews?.();
}

/**
 * The limit of a file's first load of the page's modules. It only gets
 * slower with a busier machine and cannot hang, so it is not held to a
 * test's limit; each test is, for what it does on the page.
 */
export const firstLoadLimitMs = 180_000;

beforeAll(() => loadPageModules(), firstLoadLimitMs);

// A test that timed out goes on running beside the next one: each page knows
// the test it belongs to, and stops that test's steps once the test is over,
// so that they click and wait in no later test's page. A step under way then
// is let finish first: React's act() is one for the whole page, and one left
// open would take in the next page's updates.
let testsEnded = 0;
let stepUnderWay: Promise<void> = Promise.resolve();
afterEach(async () => {
  testsEnded += 1;
  await stepUnderWay.catch(() => undefined);
});

function stopIfEnded(startedIn: number): void {
  if (testsEnded !== startedIn) throw new Error("The test of this page has ended");
}

async function loadModules() {
  const [app, appParts, lazyView, data, timer, mountPage] = await Promise.all([
    import("./App"),
    import("./appParts"),
    import("./lazyView"),
    import("../state/dataStore"),
    import("../state/useTimerStore"),
    import("./mountPage"),
  ]);
  return {
    App: app.App,
    appParts: appParts.appParts,
    lazyView: lazyView.lazyView,
    useDataStore: data.useDataStore,
    useTimerStore: timer.useTimerStore,
    mountPage: mountPage.mountPage,
  };
}

export interface Page extends PageModules {
  host: FakeHost;
  storage: FakeStorage;
  /** The window's full-screen state as the fake shell holds it. */
  shell: { fullscreen: boolean };
  flush(ms?: number): Promise<void>;
}

/** Resets the document element to what the pre-paint step leaves. */
function resetDocumentElement(): void {
  const root = document.documentElement;
  root.className = "dark";
  root.removeAttribute("data-color-theme");
  root.removeAttribute("data-color-effect");
  root.removeAttribute("style");
  root.style.visibility = "hidden";
}

/** Prepares host, storage and fresh modules; nothing is rendered yet. */
export async function preparePage(options: PageOptions = {}): Promise<Page> {
  const startedIn = testsEnded;
  vi.useFakeTimers({ now: START_MS });
  resetDocumentElement();
  window.localStorage.clear();
  const prefersDark = options.prefersDark ?? true;
  window.matchMedia = ((query: string) => ({
    matches: query === "(prefers-color-scheme: dark)" && prefersDark,
    media: query,
    onchange: null,
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
    addListener: () => undefined,
    removeListener: () => undefined,
    dispatchEvent: () => false,
  })) as typeof window.matchMedia;

  const host = installFakeHost({ label: options.label ?? "main" });
  const document: StorageData = defaultStorageData();
  document.settings = { ...document.settings, ...options.settings } as Settings;
  const storage = installFakeStorage(host, { document });
  const shell = { fullscreen: options.fullscreen ?? false };
  host.handle("window:is_fullscreen", () => shell.fullscreen);
  host.handle("window:set_fullscreen", (args) => {
    shell.fullscreen = args.fullscreen === true;
    return null;
  });
  host.handle("toggle_mini_mode", (args) => args.enabled);
  host.handle("set_window_title", () => null);
  host.handle("sync_blocker_monitor", () => null);
  host.handle("notification:is_permission_granted", () => true);
  host.handle("notification:notify", () => null);
  host.handle("global-shortcut:register", () => null);
  host.handle("global-shortcut:unregister", () => null);
  host.handle("global-shortcut:unregister_all", () => null);
  host.handle("global-shortcut:unavailable_reason", () => null);

  vi.resetModules();
  const modules = await loadModules();
  stopIfEnded(startedIn);
  if (options.loadAllViews === true) await modules.appParts.preloadViews?.();
  stopIfEnded(startedIn);
  // The page fetches the other views' scripts a moment after it is up; a
  // test asks for them only where it looks at that.
  modules.appParts.preloadViews = vi.fn(() => Promise.resolve());
  const flush = async (ms = 0) => {
    stopIfEnded(startedIn);
    // act() gives a thenable, not a promise.
    stepUnderWay = Promise.resolve(
      act(async () => {
        await vi.advanceTimersByTimeAsync(ms);
      }),
    );
    await stepUnderWay;
    stopIfEnded(startedIn);
  };
  return { ...modules, host, storage, shell, flush };
}

/** Renders `App` (without strict mode, so each effect runs once) and lets the load settle. */
export async function startPage(options: PageOptions = {}): Promise<Page & { view: RenderResult }> {
  const page = await preparePage(options);
  const view = render(<page.App />);
  await page.flush();
  return { ...page, view };
}

export function endPage(page: Page | undefined): void {
  page?.host.uninstall();
  vi.useRealTimers();
}

/** Presses a key on the focused element (or the body), as the engine would. */
export function pressKey(
  code: string,
  modifiers: { ctrl?: boolean; shift?: boolean; alt?: boolean; meta?: boolean } = {},
  target: Element = document.activeElement ?? document.body,
): KeyboardEvent {
  const event = new KeyboardEvent("keydown", {
    code,
    key: code,
    ctrlKey: modifiers.ctrl ?? false,
    shiftKey: modifiers.shift ?? false,
    altKey: modifiers.alt ?? false,
    metaKey: modifiers.meta ?? false,
    bubbles: true,
    cancelable: true,
  });
  act(() => {
    target.dispatchEvent(event);
  });
  return event;
}

/**
 * The timer view's start and pause button, by its name and, when asked,
 * by its pressed state: pressed while the timer runs.
 */
export function mainTimerButton(pressed?: boolean): HTMLElement {
  return screen.getByRole("button", {
    name: timerToggleName,
    ...(pressed === undefined ? {} : { pressed }),
  });
}
