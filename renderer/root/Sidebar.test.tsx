import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useDataStore } from "../state/dataStore";
import { defaultStorageData } from "../model/defaults";
import { announcements } from "../model/announcements";
import type { ColorThemeId } from "../model/types";
import { installFakeHost, type FakeHost } from "../test/fakeHost";
import { installFakeStorage, type FakeStorage } from "../test/fakeStorage";
import { navigationTabs, Sidebar, type TabId } from "./Sidebar";

const pristineStore = useDataStore.getState();

let host: FakeHost;
let storage: FakeStorage;

async function loadDocumentWith(colorTheme: string): Promise<void> {
  const document = defaultStorageData();
  document.settings = { ...document.settings, colorTheme: colorTheme as ColorThemeId };
  storage.setDocument(document);
  await act(() => useDataStore.getState().loadData());
}

/** Puts a raw value in the store, as if it had arrived without normalising. */
function setColorTheme(value: string): void {
  const { settings } = useDataStore.getState();
  useDataStore.setState({ settings: { ...settings, colorTheme: value as ColorThemeId } });
}

function renderSidebar(activeTab: TabId = "timer") {
  const onSelectTab = vi.fn();
  const view = render(<Sidebar activeTab={activeTab} onSelectTab={onSelectTab} />);
  return { ...view, onSelectTab };
}

function tabButton(label: string): HTMLElement {
  return screen.getByRole("button", { name: label });
}

function pickerButton(): HTMLElement {
  return document.querySelector<HTMLElement>(".nav-theme-button")!;
}

function themeRow(name: string): HTMLElement {
  const row = themeRows().find((button) => button.textContent === name);
  if (!row) throw new Error(`no theme row ${name}`);
  return row;
}

function themeRows(): HTMLElement[] {
  const list = document.querySelector<HTMLElement>(".glass-strong");
  return list ? within(list).getAllByRole("button") : [];
}

beforeEach(() => {
  host = installFakeHost();
  storage = installFakeStorage(host);
  window.localStorage.clear();
});

afterEach(() => {
  host.uninstall();
  useDataStore.setState(pristineStore, true);
  window.localStorage.clear();
});

describe("Sidebar navigation", () => {
  it("lists the five tabs in order, with their icons", () => {
    renderSidebar();
    const buttons = [...document.querySelectorAll<HTMLElement>(".nav-panel .nav-button")];
    expect(buttons.map((button) => button.textContent)).toEqual([
      "Temporizador",
      "Tareas",
      "Calendario",
      "Estadísticas",
      "Ajustes",
    ]);
    const iconClasses = buttons.map((button) => button.querySelector("svg")!.getAttribute("class"));
    for (const [index, icon] of [
      "timer",
      "list-todo",
      "calendar",
      "chart-column",
      "settings",
    ].entries()) {
      expect(iconClasses[index]).toContain(`lucide-${icon}`);
    }
    expect(screen.getByText("Navegación")).toHaveClass("nav-section-label", "uppercase");
  });

  it.each(navigationTabs.map((tab) => [tab.id, tab.label]))(
    "marks %s as the active tab and nothing else",
    (id, label) => {
      renderSidebar(id);
      for (const tab of navigationTabs) {
        const button = tabButton(tab.label);
        const icon = button.querySelector("svg")!;
        const active = tab.label === label;
        expect(button.querySelector('[data-testid="nav-active-marker"]') !== null).toBe(active);
        expect(button.classList.contains("bg-white/15")).toBe(active);
        expect(icon.classList.contains("text-violet-400")).toBe(active);
        expect(icon.classList.contains("text-slate-400")).toBe(!active);
      }
      // The marker comes first inside the active button.
      expect(tabButton(label).firstElementChild).toHaveAttribute(
        "data-testid",
        "nav-active-marker",
      );
    },
  );

  it("reports every click, the active tab's too, and changes nothing itself", async () => {
    const user = userEvent.setup();
    const { onSelectTab } = renderSidebar("stats");

    await user.click(tabButton("Estadísticas"));
    await user.click(tabButton("Tareas"));

    expect(onSelectTab.mock.calls).toEqual([["stats"], ["tasks"]]);
    expect(
      tabButton("Estadísticas").querySelector('[data-testid="nav-active-marker"]'),
    ).not.toBeNull();
    expect(pickerButton()).toHaveAttribute("aria-expanded", "false");
  });
});

describe("Sidebar theme picker", () => {
  it("opens upward with the themes in table order, each with its swatch", async () => {
    const user = userEvent.setup();
    await loadDocumentWith("lumivale-aero");
    renderSidebar();

    expect(pickerButton()).toHaveTextContent("Lumivale Aero");
    // Its name says what it picks, and the theme in force.
    expect(screen.getByRole("button", { name: "Tema de color: Lumivale Aero" })).toBe(
      pickerButton(),
    );
    expect(themeRows()).toHaveLength(0);

    await user.click(pickerButton());

    expect(pickerButton()).toHaveAttribute("aria-expanded", "true");
    const list = document.querySelector(".glass-strong")!;
    expect(list).toHaveClass("absolute", "bottom-full", "w-56");
    const rows = themeRows();
    expect(rows.map((row) => row.textContent)).toEqual(["Aurora", "Lumivale Aero", "OLED"]);
    expect(rows.map((row) => row.classList.contains("bg-white/15"))).toEqual([false, true, false]);
    const swatch = rows[2].querySelector<HTMLElement>(".theme-swatch")!;
    expect(swatch.style.background).toBe(
      "linear-gradient(120deg, rgb(0, 0, 0), rgb(34, 211, 238), rgb(167, 139, 250))",
    );

    await user.click(pickerButton());
    expect(themeRows()).toHaveLength(0);
  });

  it("stores the chosen theme, closes the list and shows the new name", async () => {
    const user = userEvent.setup();
    await loadDocumentWith("aurora");
    renderSidebar();

    await user.click(pickerButton());
    await user.click(themeRow("OLED"));

    expect(themeRows()).toHaveLength(0);
    expect(pickerButton()).toHaveTextContent("OLED");
    expect(pickerButton()).toHaveAccessibleName("Tema de color: OLED");
    await waitFor(() => expect(storage.saves()).toHaveLength(1));
    expect(storage.document().settings).toMatchObject({ colorTheme: "oled" });
    // The new name is not told by the bus: the saved choice is.
    await waitFor(() => expect(announcements.getState().text).toBe("Tema de color: OLED."));
    expect(JSON.parse(window.localStorage.getItem("quillmet.appearance")!)).toEqual({
      theme: "system",
      colorTheme: "oled",
    });
  });

  it("saves again when the theme in force is chosen", async () => {
    const user = userEvent.setup();
    await loadDocumentWith("aurora");
    renderSidebar();

    await user.click(pickerButton());
    await user.click(themeRow("Aurora"));

    await waitFor(() => expect(storage.saves()).toHaveLength(1));
    expect(storage.lastSave()?.settings).toMatchObject({ colorTheme: "aurora" });
  });

  it.each([
    ["an unknown id", "sunset"],
    ["an empty id", ""],
  ])("shows Aurora as current for %s", async (_name, value) => {
    const user = userEvent.setup();
    setColorTheme(value);
    renderSidebar();

    expect(pickerButton()).toHaveTextContent("Aurora");
    await user.click(pickerButton());
    expect(themeRows().map((row) => row.classList.contains("bg-white/15"))).toEqual([
      true,
      false,
      false,
    ]);
  });

  it.each<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>]>([
    ["Escape in the list", (user) => user.keyboard("{Escape}")],
    ["a click on a tab", (user) => user.click(tabButton("Ajustes"))],
    ["a click on the page", (user) => user.click(document.body)],
    [
      "the focus leaving it",
      async () => {
        act(() => tabButton("Tareas").focus());
        await Promise.resolve();
      },
    ],
  ])("closes the list on %s", async (_name, dismiss) => {
    const user = userEvent.setup();
    renderSidebar("timer");

    await user.click(pickerButton());
    expect(themeRows()).toHaveLength(3);
    await dismiss(user);

    expect(themeRows()).toHaveLength(0);
    expect(pickerButton()).toHaveAttribute("aria-expanded", "false");
  });

  it("keeps Escape from the page's shortcuts while the list is open, and only then", async () => {
    const user = userEvent.setup();
    const pageKeys = vi.fn();
    const onPageKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") pageKeys();
    };
    window.addEventListener("keydown", onPageKey);
    try {
      renderSidebar("timer");
      await user.click(pickerButton());
      await user.tab();
      expect(themeRow("Aurora")).toHaveFocus();
      await user.keyboard("{Escape}");

      expect(pageKeys).not.toHaveBeenCalled();
      expect(themeRows()).toHaveLength(0);
      expect(pickerButton()).toHaveFocus();

      await user.keyboard("{Escape}");
      expect(pageKeys).toHaveBeenCalledTimes(1);
    } finally {
      window.removeEventListener("keydown", onPageKey);
    }
  });

  it.each(["aurora", "lumivale-aero", "oled"] as const)(
    "marks the current theme %s with a check, not with a shade alone",
    async (themeId) => {
      const user = userEvent.setup();
      await loadDocumentWith(themeId);
      renderSidebar();
      await user.click(pickerButton());

      const marked = themeRows().map((row) => row.getAttribute("aria-current") === "true");
      const checked = themeRows().map((row) => row.querySelector(".theme-current-mark") !== null);
      const expected = ["aurora", "lumivale-aero", "oled"].map((id) => id === themeId);
      expect(marked).toEqual(expected);
      expect(checked).toEqual(expected);
    },
  );

  it("leaves a failed save to the store, keeping the theme on screen", async () => {
    const user = userEvent.setup();
    await loadDocumentWith("aurora");
    storage.refuseCalls("disco lleno");
    renderSidebar();

    await user.click(pickerButton());
    await user.click(themeRow("Lumivale Aero"));

    await waitFor(() => expect(useDataStore.getState().error).toBe("disco lleno"));
    expect(pickerButton()).toHaveTextContent("Lumivale Aero");
  });
});

describe("Sidebar status box", () => {
  it("shows the fixed texts beside a pulsing dot", () => {
    renderSidebar();
    const status = document.querySelector(".nav-status")!;
    expect(status).toHaveTextContent("Local & Portable");
    expect(status).toHaveTextContent("100% Offline");
    expect(status.querySelector(".animate-pulse")).toHaveClass("bg-emerald-400");
  });
});

describe("Sidebar in a narrow window", () => {
  // jsdom evaluates no media queries, so the rules of the sidebar's narrow
  // media block are applied as plain rules, as a window of 900 px would.
  const sidebarCss = readFileSync(join(import.meta.dirname, "styles", "sidebar.css"), "utf8");
  let sheets: HTMLStyleElement[] = [];

  function applyMediaBlock(query: string): void {
    const parsed = document.createElement("style");
    parsed.textContent = sidebarCss;
    document.head.append(parsed);
    const block = [...parsed.sheet!.cssRules].find(
      (rule): rule is CSSMediaRule =>
        rule instanceof CSSMediaRule && rule.media.mediaText === query,
    );
    parsed.remove();
    if (!block) throw new Error(`no media block ${query}`);
    const applied = document.createElement("style");
    applied.textContent = [...block.cssRules].map((rule) => rule.cssText).join("\n");
    document.head.append(applied);
    sheets.push(applied);
  }

  afterEach(() => {
    for (const sheet of sheets) sheet.remove();
    sheets = [];
  });

  it("shrinks to icons; the theme list still opens at full width", async () => {
    const user = userEvent.setup();
    applyMediaBlock("(max-width: 900px)");
    renderSidebar("tasks");

    expect(screen.getByText("Navegación")).not.toBeVisible();
    for (const label of document.querySelectorAll(".nav-label, .nav-status-text")) {
      expect(label).not.toBeVisible();
    }
    for (const button of document.querySelectorAll(".nav-button")) {
      expect(button.querySelector("svg")).toBeVisible();
    }
    expect(pickerButton().querySelector(".lucide-palette")).toBeVisible();
    expect(document.querySelector(".nav-status .animate-pulse")).toBeVisible();

    await user.click(pickerButton());
    const rows = themeRows();
    expect(rows).toHaveLength(3);
    for (const row of rows) expect(row).toBeVisible();
    expect(document.querySelector(".glass-strong")).toHaveClass("w-56", "bottom-full");
  });
});
