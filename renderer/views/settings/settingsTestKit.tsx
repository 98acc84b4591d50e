// The settings view on a fresh page: new stores and bridges, the fake host
// with the shell operations the view uses, the document loaded, fake timers.
import { fireEvent, render, screen, within, type RenderResult } from "@testing-library/react";
import { beforeAll, vi } from "vitest";
import { firstLoadLimitMs, preparePage, type Page, type PageOptions } from "../../root/rootTestKit";

// The view comes apart from the page's first modules: it too is loaded the
// first time before the file's tests (see `loadPageModules`).
beforeAll(() => import("./SettingsView"), firstLoadLimitMs);

export interface SettingsPage extends Page {
  view: RenderResult;
  /** The shell's autostart entry as the fake holds it. */
  autostart: { enabled: boolean };
  /** Every tone the test button played: [tone, volume]. */
  playedSounds: [string | undefined, number | undefined][];
  openTab(label: string): Promise<HTMLElement>;
}

export interface SettingsPageOptions extends PageOptions {
  /** What `autostart:is_enabled` reports at the start. */
  autostartEnabled?: boolean;
  /** Runs after the fake host is set up, before the load and the render. */
  prepare?: (page: Page) => void;
}

export async function startSettings(options: SettingsPageOptions = {}): Promise<SettingsPage> {
  const playedSounds: SettingsPage["playedSounds"] = [];
  vi.doMock("../../host/sounds", async (original) => ({
    ...(await original<typeof import("../../host/sounds")>()),
    playSound: (tone?: string, volume?: number) => playedSounds.push([tone, volume]),
  }));
  const page = await preparePage(options);
  // The root component reveals the page once its theme is applied; the view
  // is rendered here without it.
  document.documentElement.style.visibility = "visible";
  const autostart = { enabled: options.autostartEnabled ?? false };
  page.host.handle("autostart:is_enabled", () => autostart.enabled);
  page.host.handle("autostart:enable", () => {
    autostart.enabled = true;
    return null;
  });
  page.host.handle("autostart:disable", () => {
    autostart.enabled = false;
    return null;
  });
  options.prepare?.(page);
  await page.useDataStore.getState().loadData();
  const { SettingsView } = await import("./SettingsView");
  const view = render(<SettingsView />);
  await page.flush();

  const openTab = async (label: string) => {
    fireEvent.click(screen.getByRole("tab", { name: label }));
    await page.flush();
    return screen.getByRole("tabpanel");
  };
  return { ...page, view, autostart, playedSounds, openTab };
}

export function endSettings(page: SettingsPage | undefined): void {
  vi.doUnmock("../../host/sounds");
  page?.view.unmount();
  page?.host.uninstall();
  vi.useRealTimers();
}

/** The notice on screen: its kind and text, or null. */
export function shownNotice(): { kind: "success" | "error"; text: string } | null {
  const error = screen.queryByRole("alert");
  if (error) return { kind: "error", text: error.textContent ?? "" };
  const success = screen.queryByRole("status");
  return success ? { kind: "success", text: success.textContent ?? "" } : null;
}

export { within };
