import { act } from "@testing-library/react";
import type { Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { endPage, preparePage, type Page } from "./rootTestKit";

let page: Page | undefined;
let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = "";
  endPage(page);
  page = undefined;
});

async function mountIn(label: string) {
  page = await preparePage({ label });
  document.body.innerHTML = '<div id="root"></div>';
  act(() => {
    root = page!.mountPage();
  });
  await page.flush();
  return page;
}

describe("the page root", () => {
  it.each([
    ["main", true],
    ["mini", false],
    ["otra", true],
  ])("in the window %s mounts the main page: %s", async (label, isMain) => {
    const mounted = await mountIn(label);
    expect(document.querySelector(".app-shell") !== null).toBe(isMain);
    expect(document.documentElement.classList.contains("mini-window")).toBe(!isMain);
    // Only the main window's page loads the document.
    expect(mounted.host.callsOf("get_storage_data")).toHaveLength(isMain ? 1 : 0);
  });

  it("loads the document once under strict mode and shows the page", async () => {
    const mounted = await mountIn("main");
    expect(mounted.host.callsOf("get_storage_data")).toHaveLength(1);
    expect(document.documentElement.style.visibility).toBe("visible");
  });

  it.each([
    ["main", 1],
    ["mini", 0],
  ])(
    "in the window %s the page's first module asks for the document, and mounting asks no more",
    async (label, loads) => {
      page = await preparePage({ label });
      await import("./earlyDocument");
      expect(page.host.callsOf("get_storage_data")).toHaveLength(loads);
      document.body.innerHTML = '<div id="root"></div>';
      act(() => {
        root = page!.mountPage();
      });
      await page.flush();
      expect(page.host.callsOf("get_storage_data")).toHaveLength(loads);
      expect(page.useDataStore.getState().isDocumentLoaded).toBe(loads === 1);
    },
  );

  it("mounts nothing in a document without the root element", async () => {
    page = await preparePage();
    document.body.innerHTML = "";
    expect(page.mountPage()).toBeNull();
  });
});
