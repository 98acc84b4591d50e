import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { endPage, preparePage, startPage, type Page } from "./rootTestKit";

let page: Page | undefined;
afterEach(() => {
  endPage(page);
  page = undefined;
});

/** The shortcut operations in the order the shell received them. */
function shortcutCalls(target: Page): string[] {
  return target.host.calls
    .filter((call) => call.cmd.startsWith("global-shortcut:"))
    .map((call) => {
      const name = call.cmd.slice("global-shortcut:".length);
      const shortcuts = call.args.shortcuts as string[] | undefined;
      return shortcuts ? `${name} ${shortcuts.join()}` : name;
    });
}

describe("registering the global shortcut", () => {
  it("only clears the shortcuts while the document is not loaded or the setting is off", async () => {
    page = await preparePage({ settings: { globalPlayPauseShortcut: "Control+Shift+P" } });
    render(<page.App />);
    await page.flush();
    // Once at the first render (before the load), once after it.
    expect(shortcutCalls(page)).toEqual(["unregister_all", "unregister_all"]);
  });

  it.each([
    ["Control+Shift+P", "Control+Shift+P"],
    ["", "CommandOrControl+Alt+Space"],
    [undefined, "CommandOrControl+Alt+Space"],
  ])("registers the stored %j as %s once loaded", async (stored, accelerator) => {
    page = await startPage({
      settings: { enableGlobalShortcuts: true, globalPlayPauseShortcut: stored },
    });
    expect(shortcutCalls(page)).toEqual(["unregister_all", `register ${accelerator}`]);
  });

  // The page asks for its document before its first render, and the key may
  // still be held for the page before a reload (an import ends in one).
  it("clears what the page before left first when the document is in before the first render", async () => {
    page = await preparePage({ settings: { enableGlobalShortcuts: true } });
    const held = new Set(["CommandOrControl+Alt+Space"]);
    page.host.handle("global-shortcut:unregister_all", () => {
      held.clear();
      return null;
    });
    page.host.handle("global-shortcut:register", (args) => {
      const [accelerator] = args.shortcuts as string[];
      if (held.has(accelerator)) throw "ya registrado";
      held.add(accelerator);
      return null;
    });
    await act(() => page!.useDataStore.getState().loadData());
    render(<page.App />);
    await page.flush();
    expect(shortcutCalls(page)).toEqual(["unregister_all", "register CommandOrControl+Alt+Space"]);
    expect(page.storage.document().settings).toMatchObject({ enableGlobalShortcuts: true });
    expect(held).toEqual(new Set(["CommandOrControl+Alt+Space"]));
  });

  it("turns the setting off, saved, when the shortcut can no longer be had", async () => {
    page = await preparePage({ settings: { enableGlobalShortcuts: true } });
    page.host.handle("global-shortcut:register", () => {
      throw "ocupado por otro programa";
    });
    render(<page.App />);
    await page.flush();
    expect(page.storage.document().settings).toMatchObject({ enableGlobalShortcuts: false });
    expect(shortcutCalls(page).filter((call) => call.startsWith("register"))).toHaveLength(1);
  });

  it("does not turn the setting off for a registration that a newer one replaced", async () => {
    page = await preparePage({
      settings: { enableGlobalShortcuts: true, globalPlayPauseShortcut: "Alt+F9" },
    });
    page.host.handle(
      "global-shortcut:register",
      (args) =>
        new Promise((resolve, reject) => {
          const slowAndRefused = (args.shortcuts as string[])[0] === "Alt+F9";
          if (slowAndRefused) setTimeout(() => reject("ocupado"), 1000);
          else resolve(null);
        }),
    );
    render(<page.App />);
    await page.flush();
    await act(() =>
      page!.useDataStore.getState().updateSettings({ globalPlayPauseShortcut: "Control+Shift+P" }),
    );
    await page.flush(1000);
    expect(page.storage.document().settings).toMatchObject({
      enableGlobalShortcuts: true,
      globalPlayPauseShortcut: "Control+Shift+P",
    });
    expect(shortcutCalls(page).slice(-2)).toEqual(["unregister_all", "register Control+Shift+P"]);
  });

  it("releases the shortcut when the page goes", async () => {
    const started = await startPage({ settings: { enableGlobalShortcuts: true } });
    page = started;
    started.view.unmount();
    await started.flush();
    expect(shortcutCalls(started).at(-1)).toBe("unregister_all");
  });
});

describe("acting on the global shortcut", () => {
  it("starts, pauses and resumes the timer, once per press also after a theme change", async () => {
    page = await startPage();
    const status = () => page!.useTimerStore.getState().status;
    const press = () => act(() => page!.host.deliver("quillmet:global-shortcut"));
    press();
    expect(status()).toBe("running");
    press();
    expect(status()).toBe("paused");
    await act(() => page!.useDataStore.getState().updateSettings({ colorTheme: "oled" }));
    await page.flush();
    press();
    expect(status()).toBe("running");
  });
});

describe("following the system's light or dark setting", () => {
  const themeChanged = (target: Page, mode: "dark" | "light") =>
    act(() => target.host.deliver("window:theme-changed", mode));

  it("switches the mode class and the theme while the mode is system, without remembering it", async () => {
    page = await startPage({ prefersDark: true, settings: { colorTheme: "lumivale-aero" } });
    const remembered = window.localStorage.getItem("quillmet.appearance");
    themeChanged(page, "light");
    expect(document.documentElement.className).toBe("light");
    expect(document.documentElement.style.getPropertyValue("--text-primary")).toBe("#0B3046");
    themeChanged(page, "dark");
    expect(document.documentElement.className).toBe("dark");
    expect(document.documentElement.style.getPropertyValue("--text-primary")).toBe("#F4FCFF");
    expect(window.localStorage.getItem("quillmet.appearance")).toBe(remembered);
  });

  it.each([
    ["dark", "aurora"],
    ["system", "oled"],
  ])("ignores the system with the mode %s and the theme %s", async (theme, colorTheme) => {
    page = await startPage({
      prefersDark: true,
      settings: { theme: theme as "dark", colorTheme: colorTheme as "oled" },
    });
    themeChanged(page, "light");
    expect(document.documentElement.className).toBe("dark");
  });

  it("uses the settings in force after they change", async () => {
    page = await startPage({ prefersDark: true, settings: { theme: "dark" } });
    await act(() => page!.useDataStore.getState().updateSettings({ theme: "system" }));
    await page.flush();
    themeChanged(page, "light");
    expect(document.documentElement.className).toBe("light");
  });
});
