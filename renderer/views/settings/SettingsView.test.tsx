import { fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { endSettings, shownNotice, startSettings, type SettingsPage } from "./settingsTestKit";

let page: SettingsPage | undefined;
afterEach(() => {
  endSettings(page);
  page = undefined;
});

async function addProcess(target: SettingsPage, name: string) {
  fireEvent.change(screen.getByRole("textbox", { name: "Nombre del proceso a evitar" }), {
    target: { value: name },
  });
  fireEvent.click(screen.getAllByRole("button", { name: "Añadir" })[0]);
  await target.flush();
}

describe("the settings frame", () => {
  it("shows the heading and the seven tabs in order, General first", async () => {
    page = await startSettings();
    expect(screen.getByRole("heading", { name: "Ajustes & Preferencias" })).toBeInTheDocument();
    expect(
      screen.getByText(
        "Configuración global, apariencia, atajos y gestión de copias de seguridad.",
      ),
    ).toBeInTheDocument();
    expect(screen.getAllByRole("tab").map((tab) => tab.textContent)).toEqual([
      "General",
      "Temporizador",
      "Objetivos",
      "Apariencia",
      "Atajos de Teclado",
      "Avisos de distracción",
      "Datos & Respaldo",
    ]);
    expect(screen.getByRole("tab", { name: "General" })).toHaveAttribute("aria-selected", "true");
    expect(screen.getByRole("tabpanel")).toHaveTextContent("Comportamiento en el escritorio");
  });

  it("keeps what was typed in a tab while another tab is shown", async () => {
    page = await startSettings();
    await page.openTab("Avisos de distracción");
    fireEvent.change(screen.getByRole("textbox", { name: "Nombre del proceso a evitar" }), {
      target: { value: "slack" },
    });
    await page.openTab("Objetivos");
    expect(screen.queryByRole("textbox", { name: "Nombre del proceso a evitar" })).toBeNull();
    await page.openTab("Avisos de distracción");
    expect(screen.getByRole("textbox", { name: "Nombre del proceso a evitar" })).toHaveValue(
      "slack",
    );
  });

  it("moves between tabs with the arrow, Home and End keys", async () => {
    page = await startSettings();
    const tab = (name: string) => screen.getByRole("tab", { name });
    tab("General").focus();
    for (const [key, shown] of [
      ["ArrowLeft", "Datos & Respaldo"],
      ["ArrowRight", "General"],
      ["ArrowRight", "Temporizador"],
      ["End", "Datos & Respaldo"],
      ["Home", "General"],
    ]) {
      fireEvent.keyDown(document.activeElement!, { key });
      await page.flush();
      expect(tab(shown)).toHaveAttribute("aria-selected", "true");
      expect(tab(shown)).toHaveFocus();
    }
  });
});

describe("the notice area", () => {
  it("keeps each success for 4 s from its own showing", async () => {
    page = await startSettings();
    await page.openTab("Avisos de distracción");
    await addProcess(page, "discord.exe");
    expect(shownNotice()).toEqual({ kind: "success", text: "Proceso añadido a la lista." });
    await page.flush(3000);
    await addProcess(page, "slack");
    // The first notice's 4 s end here; the second was shown 1 s ago.
    await page.flush(1500);
    expect(shownNotice()).toEqual({ kind: "success", text: "Proceso añadido a la lista." });
    await page.flush(2400);
    expect(shownNotice()).not.toBeNull();
    await page.flush(100);
    expect(shownNotice()).toBeNull();
  });

  it("replaces a success by an error, which stays until the next notice", async () => {
    page = await startSettings();
    await page.openTab("Avisos de distracción");
    await addProcess(page, "discord.exe");
    await addProcess(page, "DISCORD.EXE");
    expect(shownNotice()).toEqual({ kind: "error", text: "Ese proceso ya está en la lista." });
    await page.flush(10_000);
    expect(shownNotice()).toEqual({ kind: "error", text: "Ese proceso ya está en la lista." });
    await addProcess(page, "slack");
    expect(shownNotice()).toEqual({ kind: "success", text: "Proceso añadido a la lista." });
  });

  it("stands below the scrolling panel, over none of its cards, wherever it is scrolled", async () => {
    page = await startSettings();
    await page.openTab("Avisos de distracción");
    await addProcess(page, "mi app");
    const alert = screen.getByRole("alert");
    expect(alert).toHaveTextContent(
      "Escribe un nombre de proceso válido, por ejemplo discord.exe.",
    );
    const panel = document.querySelector(".settings-view");
    expect(panel).not.toContainElement(alert);
    // It follows the panel, so the panel gives it room instead of lying under it.
    expect(panel?.compareDocumentPosition(alert)).toBe(Node.DOCUMENT_POSITION_FOLLOWING);
  });
});
