import { fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { endSettings, shownNotice, startSettings, type SettingsPage } from "./settingsTestKit";

let page: SettingsPage | undefined;
afterEach(() => {
  endSettings(page);
  page = undefined;
});

const processField = () => screen.getByRole("textbox", { name: "Nombre del proceso a evitar" });
const reminderField = () => screen.getByRole("textbox", { name: "Recordatorio de web a evitar" });
const stored = (target: SettingsPage) =>
  target.storage.document().settings as Record<string, unknown>;

async function enter(target: SettingsPage, field: HTMLElement, text: string) {
  fireEvent.change(field, { target: { value: text } });
  fireEvent.submit(field);
  await target.flush();
}

describe("the warnings switch", () => {
  it("is on only for a stored true, and saves each change", async () => {
    page = await startSettings({
      settings: { enableBlockerWarnings: "true" as unknown as boolean },
    });
    await page.openTab("Avisos de distracción");
    const box = screen.getByRole("checkbox", { name: "Activar avisos de procesos" });
    expect(box).not.toBeChecked();
    fireEvent.click(box);
    await page.flush();
    expect(stored(page).enableBlockerWarnings).toBe(true);
    expect(stored(page).avoidedApps).toEqual([]);
  });
});

describe("the applications to avoid", () => {
  it("adds a trimmed name with the button or Enter, and empties the field", async () => {
    page = await startSettings();
    await page.openTab("Avisos de distracción");
    expect(screen.getByText("Aún no has añadido procesos.")).toBeInTheDocument();
    fireEvent.change(processField(), { target: { value: "  discord.exe  " } });
    const card = processField().closest("form")!;
    fireEvent.click(within(card).getByRole("button", { name: "Añadir" }));
    await page.flush();
    await enter(page, processField(), "discord");
    expect(stored(page).avoidedApps).toEqual(["discord.exe", "discord"]);
    expect(processField()).toHaveValue("");
    expect(shownNotice()).toEqual({ kind: "success", text: "Proceso añadido a la lista." });
    expect(screen.getByRole("button", { name: "Quitar discord.exe" })).toHaveAttribute(
      "title",
      "Quitar de la lista",
    );
  });

  it.each([
    ["C:\\Apps\\discord.exe", "Escribe un nombre de proceso válido, por ejemplo discord.exe."],
    ["mi app", "Escribe un nombre de proceso válido, por ejemplo discord.exe."],
    ["Discord.EXE", "Ese proceso ya está en la lista."],
  ])("refuses %j, keeping it in the field", async (typed, error) => {
    page = await startSettings({ settings: { avoidedApps: ["discord.exe"] } });
    await page.openTab("Avisos de distracción");
    await enter(page, processField(), typed);
    expect(shownNotice()).toEqual({ kind: "error", text: error });
    expect(processField()).toHaveValue(typed);
    expect(page.storage.saves()).toEqual([]);
  });

  it("removes every entry with exactly that name", async () => {
    page = await startSettings({ settings: { avoidedApps: ["slack", "Slack", "slack"] } });
    await page.openTab("Avisos de distracción");
    fireEvent.click(screen.getAllByRole("button", { name: "Quitar slack" })[0]);
    await page.flush();
    expect(stored(page).avoidedApps).toEqual(["Slack"]);
  });

  // [the list, the entry removed, where the focus goes: a remove button, or null for the field]
  it.each<[string[], string, string | null]>([
    [["slack", "discord", "steam"], "slack", "Quitar discord"],
    [["slack", "discord", "steam"], "discord", "Quitar steam"],
    [["slack", "discord", "steam"], "steam", "Quitar discord"],
    [["slack"], "slack", null],
  ])("hands the focus on from %j without %s", async (avoidedApps, removed, landing) => {
    page = await startSettings({ settings: { avoidedApps } });
    await page.openTab("Avisos de distracción");
    const button = screen.getByRole("button", { name: `Quitar ${removed}` });
    button.focus();
    fireEvent.click(button);
    await page.flush();
    const expected =
      landing === null ? processField() : screen.getByRole("button", { name: landing });
    expect(expected).toHaveFocus();
  });
});

describe("the website reminders", () => {
  it("adds a reminder of up to 200 characters and lists it", async () => {
    page = await startSettings();
    await page.openTab("Avisos de distracción");
    expect(screen.getByText("Aún no has añadido recordatorios web.")).toBeInTheDocument();
    await enter(page, reminderField(), " Noticias deportivas ");
    await enter(page, reminderField(), "x".repeat(200));
    expect(stored(page).avoidedWebsites).toEqual(["Noticias deportivas", "x".repeat(200)]);
    expect(shownNotice()).toEqual({ kind: "success", text: "Recordatorio añadido." });
    expect(screen.getByRole("button", { name: "Quitar Noticias deportivas" })).toHaveAttribute(
      "title",
      "Quitar recordatorio",
    );
  });

  it.each([
    ["x".repeat(201), "Escribe un recordatorio de hasta 200 caracteres."],
    ["    ", "Escribe un recordatorio de hasta 200 caracteres."],
    ["NOTICIAS", "Ese recordatorio ya está en la lista."],
  ])("refuses %j", async (typed, error) => {
    page = await startSettings({ settings: { avoidedWebsites: ["Noticias"] } });
    await page.openTab("Avisos de distracción");
    await enter(page, reminderField(), typed);
    expect(shownNotice()).toEqual({ kind: "error", text: error });
    expect(reminderField()).toHaveValue(typed);
    expect(page.storage.saves()).toEqual([]);
  });

  it("removes a reminder", async () => {
    page = await startSettings({ settings: { avoidedWebsites: ["Noticias", "Redes"] } });
    await page.openTab("Avisos de distracción");
    fireEvent.click(screen.getByRole("button", { name: "Quitar Noticias" }));
    await page.flush();
    expect(stored(page).avoidedWebsites).toEqual(["Redes"]);
  });
});
