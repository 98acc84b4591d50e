import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { TRAY_SHOWN_EVENT } from "../../host/bridges/events";
import { endSettings, shownNotice, startSettings, type SettingsPage } from "./settingsTestKit";

let page: SettingsPage | undefined;
afterEach(() => {
  endSettings(page);
  page = undefined;
});

const box = (name: string) => screen.getByRole("checkbox", { name });
const launchBox = () => box("Iniciar automáticamente con la sesión");

describe("the desktop behaviour card", () => {
  it("shows the focus rating asked for when the document does not say", async () => {
    page = await startSettings({
      prepare: ({ storage }) => {
        const document = storage.document();
        delete (document.settings as Record<string, unknown>).enableFocusRating;
        storage.setDocument(document);
      },
    });
    expect(box("Pedir valoración al terminar el trabajo")).toBeChecked();
  });

  it.each([
    ["Pedir valoración al terminar el trabajo", "enableFocusRating", true],
    ["Minimizar a la bandeja del sistema (Tray)", "minimizeToTray", true],
    ["Cerrar ventana mantiene app en bandeja", "closeToTray", true],
  ])("%s switches %s and saves it", async (title, key, initial) => {
    page = await startSettings();
    expect(box(title)).toBeChecked();
    fireEvent.click(box(title));
    await page.flush();
    expect(box(title)).not.toBeChecked();
    expect(page.storage.document().settings).toMatchObject({ [key]: !initial });
  });

  it("lists the application's details", async () => {
    page = await startSettings();
    for (const [label, value] of [
      ["Nombre:", "Quillmet"],
      ["Distribución:", "Portable x64"],
      ["Idioma:", "Español (es-ES)"],
      ["Modo de red:", "100% Offline (Sin backend)"],
    ]) {
      expect(screen.getByText(label).nextSibling).toHaveTextContent(value);
    }
  });

  it("names the installed program after its package", async () => {
    page = await startSettings({
      prepare: ({ host, storage }) => {
        host.handle("get_storage_data", () => ({
          success: true,
          data: storage.document(),
          isFallback: false,
          storagePath: "/home/ana/.local/share/app.quillmet.Quillmet/data/quillmet.json",
          dataFolder: { mode: "installed" },
        }));
      },
    });
    expect(screen.getByText("Distribución:").nextSibling).toHaveTextContent("Paquete Debian x64");
  });
});

describe("the tray options on a desktop without a tray", () => {
  const trayNote = () => screen.queryByRole("note");

  it("say beside them that there is no tray, and the note goes when a panel shows it", async () => {
    page = await startSettings({
      prepare: ({ host }) => host.retain(TRAY_SHOWN_EVENT, false),
    });
    expect(trayNote()).toHaveTextContent(
      "La bandeja del sistema no está disponible en este escritorio",
    );
    // The options keep what the user chose, for when a panel shows the tray.
    expect(box("Minimizar a la bandeja del sistema (Tray)")).toBeChecked();
    expect(box("Cerrar ventana mantiene app en bandeja")).toBeChecked();

    // A panel that starts late.
    act(() => page!.host.retain(TRAY_SHOWN_EVENT, true));
    expect(trayNote()).toBeNull();
    act(() => page!.host.retain(TRAY_SHOWN_EVENT, false));
    expect(trayNote()).not.toBeNull();
  });

  it.each([
    ["the host has not told yet", undefined],
    ["a panel shows it", true],
    ["the payload is odd", "no"],
  ])("say nothing when %s", async (_case, payload) => {
    page = await startSettings({
      prepare: ({ host }) => {
        if (payload !== undefined) host.retain(TRAY_SHOWN_EVENT, payload);
      },
    });
    expect(page.host.listening.has(TRAY_SHOWN_EVENT)).toBe(true);
    expect(trayNote()).toBeNull();
  });
});

describe("starting with the session", () => {
  it("shows the desktop's entry as the shell reports it, not the stored setting", async () => {
    page = await startSettings({ settings: { launchOnStartup: false }, autostartEnabled: true });
    expect(launchBox()).toBeChecked();
    endSettings(page);
    page = await startSettings({ settings: { launchOnStartup: true }, autostartEnabled: false });
    expect(launchBox()).not.toBeChecked();
  });

  it.each([
    [true, "autostart:enable", "Quillmet se iniciará con la sesión."],
    [false, "autostart:disable", "Inicio con la sesión desactivado."],
  ])("a change to %s goes to the shell, then is stored", async (enabled, cmd, text) => {
    page = await startSettings({
      settings: { launchOnStartup: !enabled },
      autostartEnabled: !enabled,
    });
    fireEvent.click(launchBox());
    await page.flush();
    expect(page.host.callsOf(cmd)).toHaveLength(1);
    expect(page.autostart.enabled).toBe(enabled);
    expect(page.storage.document().settings).toMatchObject({ launchOnStartup: enabled });
    expect((launchBox() as HTMLInputElement).checked).toBe(enabled);
    expect(shownNotice()).toEqual({ kind: "success", text });
  });

  it("leaves the box and the setting as they were when the shell refuses", async () => {
    page = await startSettings();
    page.host.handle("autostart:enable", () => {
      throw "No se pudo activar el inicio con la sesión: Permission denied (os error 13)";
    });
    fireEvent.click(launchBox());
    await page.flush();
    expect(launchBox()).not.toBeChecked();
    expect(page.storage.document().settings).toMatchObject({ launchOnStartup: false });
    expect(page.storage.saves()).toEqual([]);
    expect(shownNotice()).toEqual({
      kind: "error",
      text: "No se pudo cambiar el inicio con la sesión.",
    });
  });

  it("ignores a late report once the user changed the box", async () => {
    page = await startSettings({
      prepare: ({ host }) =>
        host.handle(
          "autostart:is_enabled",
          () => new Promise((resolve) => setTimeout(() => resolve(false), 1000)),
        ),
    });
    fireEvent.click(launchBox());
    await page.flush();
    expect(launchBox()).toBeChecked();
    await page.flush(1000);
    expect(launchBox()).toBeChecked();
  });
});
