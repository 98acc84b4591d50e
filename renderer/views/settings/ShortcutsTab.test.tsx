import { fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "../../root/rootTestKit";
import { endSettings, shownNotice, startSettings, type SettingsPage } from "./settingsTestKit";

let page: SettingsPage | undefined;
afterEach(() => {
  endSettings(page);
  page = undefined;
});

const shortcutBox = () => screen.getByRole("checkbox", { name: "Activar atajo en segundo plano" });
const field = () => screen.getByRole("textbox", { name: "Combinación de teclas global:" });

async function type(target: SettingsPage, accelerator: string) {
  fireEvent.change(field(), { target: { value: accelerator } });
  await target.flush();
}

async function click(target: SettingsPage, element: HTMLElement) {
  fireEvent.click(element);
  await target.flush();
}

/** A shell that refuses the listed accelerators as held by another program. */
function refusing(...held: string[]) {
  return ({ host }: Page) =>
    host.handle("global-shortcut:register", (args) => {
      const [accelerator] = args.shortcuts as string[];
      if (accelerator === "" || held.includes(accelerator)) throw "ocupado por otro programa";
      return null;
    });
}

const registered = (target: SettingsPage) =>
  target.host.callsOf("global-shortcut:register").map((args) => (args.shortcuts as string[])[0]);
const storedShortcut = (target: SettingsPage) => {
  const { enableGlobalShortcuts, globalPlayPauseShortcut } = target.storage.document()
    .settings as Record<string, unknown>;
  return { enableGlobalShortcuts, globalPlayPauseShortcut };
};

describe("the window's key list", () => {
  it("lists each key with its description", async () => {
    page = await startSettings();
    await page.openTab("Atajos de Teclado");
    const rows = within(screen.getByRole("list")).getAllByRole("listitem");
    expect(rows).toHaveLength(10);
    expect(rows[0]).toHaveTextContent("Iniciar / Pausar temporizadorEspacio");
    expect(rows[8]).toHaveTextContent("Ir a sección AjustesCtrl + 4 / Ctrl + ,");
    expect(rows[9]).toHaveTextContent("Navegar mes/semana en el Calendario← / →");
  });
});

describe("the global shortcut", () => {
  it("starts off, with the default accelerator in the field", async () => {
    page = await startSettings();
    await page.openTab("Atajos de Teclado");
    expect(shortcutBox()).not.toBeChecked();
    expect(field()).toHaveValue("CommandOrControl+Alt+Space");
    expect(field()).toHaveAttribute("placeholder", "CommandOrControl+Alt+Space");
    expect(screen.getByText(/^Formato compatible:/)).toHaveTextContent(
      "Formato compatible: CommandOrControl+Alt+Space, Control+Shift+P. Si entra en conflicto con otro programa, el sistema te avisará.",
    );
  });

  it("registers the typed accelerator when switched on, then stores both keys", async () => {
    page = await startSettings();
    await page.openTab("Atajos de Teclado");
    await type(page, "Control+Shift+P");
    await click(page, shortcutBox());
    expect(registered(page)).toEqual(["Control+Shift+P"]);
    expect(shortcutBox()).toBeChecked();
    expect(storedShortcut(page)).toEqual({
      enableGlobalShortcuts: true,
      globalPlayPauseShortcut: "Control+Shift+P",
    });
    expect(shownNotice()).toEqual({
      kind: "success",
      text: 'Atajo global registrado: "Control+Shift+P"',
    });
  });

  it.each([["Alt+F9"], [""]])(
    "stays off and stores nothing when the shell refuses %j",
    async (accelerator) => {
      page = await startSettings({ prepare: refusing("Alt+F9") });
      await page.openTab("Atajos de Teclado");
      await type(page, accelerator);
      await click(page, shortcutBox());
      expect(shortcutBox()).not.toBeChecked();
      expect(page.storage.saves()).toEqual([]);
      expect(shownNotice()).toEqual({
        kind: "error",
        text: "El atajo está en uso o no es válido.",
      });
    },
  );

  it("tells in the card why a Wayland session gives no shortcut, and stays off", async () => {
    const reason = "Los atajos globales necesitan una sesión X11: en una sesión Wayland …";
    page = await startSettings({
      prepare: ({ host }) => {
        host.handle("global-shortcut:unavailable_reason", () => reason);
        host.handle("global-shortcut:register", () => {
          throw reason;
        });
      },
    });
    await page.openTab("Atajos de Teclado");
    expect(screen.getByRole("note")).toHaveTextContent(reason);
    await click(page, shortcutBox());
    expect(shortcutBox()).not.toBeChecked();
    expect(page.storage.saves()).toEqual([]);
  });

  it("says nothing of the session where shortcuts can be had", async () => {
    page = await startSettings();
    await page.openTab("Atajos de Teclado");
    expect(screen.queryByRole("note")).toBeNull();
  });

  it("releases the shortcut when switched off and stores that", async () => {
    page = await startSettings({ settings: { enableGlobalShortcuts: true } });
    await page.openTab("Atajos de Teclado");
    await click(page, shortcutBox());
    expect(page.host.callsOf("global-shortcut:unregister_all")).toHaveLength(1);
    expect(shortcutBox()).not.toBeChecked();
    expect(storedShortcut(page).enableGlobalShortcuts).toBe(false);
    expect(shownNotice()).toEqual({ kind: "success", text: "Atajos globales desactivados." });
  });

  it("keeps the setting on, unreported, when the release fails", async () => {
    page = await startSettings({
      settings: { enableGlobalShortcuts: true },
      prepare: ({ host }) =>
        host.handle("global-shortcut:unregister_all", () => {
          throw "fallo";
        }),
    });
    await page.openTab("Atajos de Teclado");
    await click(page, shortcutBox());
    expect(shortcutBox()).toBeChecked();
    expect(page.storage.saves()).toEqual([]);
    expect(shownNotice()).toBeNull();
  });

  describe("Guardar", () => {
    it("while on, registers the new accelerator before storing it", async () => {
      page = await startSettings();
      await page.openTab("Atajos de Teclado");
      await click(page, shortcutBox());
      await type(page, "Control+Shift+P");
      await click(page, screen.getByRole("button", { name: "Guardar" }));
      expect(registered(page)).toEqual(["CommandOrControl+Alt+Space", "Control+Shift+P"]);
      expect(storedShortcut(page)).toEqual({
        enableGlobalShortcuts: true,
        globalPlayPauseShortcut: "Control+Shift+P",
      });
      expect(shownNotice()).toEqual({
        kind: "success",
        text: 'Atajo global actualizado: "Control+Shift+P"',
      });
    });

    it("while on, keeps the stored accelerator when the new one is refused", async () => {
      page = await startSettings({ prepare: refusing("Alt+F9") });
      await page.openTab("Atajos de Teclado");
      await click(page, shortcutBox());
      await type(page, "Alt+F9");
      fireEvent.submit(field());
      await page.flush();
      expect(storedShortcut(page)).toEqual({
        enableGlobalShortcuts: true,
        globalPlayPauseShortcut: "CommandOrControl+Alt+Space",
      });
      // The previous shortcut is held again.
      expect(registered(page)).toEqual([
        "CommandOrControl+Alt+Space",
        "Alt+F9",
        "CommandOrControl+Alt+Space",
      ]);
      expect(shownNotice()).toEqual({
        kind: "error",
        text: "El atajo está en uso o no es válido.",
      });
    });

    it("while on, with the accelerator already held, succeeds at once", async () => {
      page = await startSettings();
      await page.openTab("Atajos de Teclado");
      await click(page, shortcutBox());
      await click(page, screen.getByRole("button", { name: "Guardar" }));
      expect(registered(page)).toEqual(["CommandOrControl+Alt+Space"]);
      expect(shownNotice()).toEqual({
        kind: "success",
        text: 'Atajo global actualizado: "CommandOrControl+Alt+Space"',
      });
    });

    // Switching the feature on is what asks the shell; a refusal is reported then.
    it.each([
      ["one that cannot be registered", "Ctrl+Foo+Bar"],
      ["one that can", "Control+Shift+P"],
    ])("while off, stores %s without asking the shell", async (_what, typed) => {
      page = await startSettings({ prepare: refusing("Ctrl+Foo+Bar") });
      await page.openTab("Atajos de Teclado");
      await type(page, typed);
      await click(page, screen.getByRole("button", { name: "Guardar" }));
      expect(registered(page)).toEqual([]);
      expect(storedShortcut(page)).toEqual({
        enableGlobalShortcuts: undefined,
        globalPlayPauseShortcut: typed,
      });
      expect(shortcutBox()).not.toBeChecked();
      expect(shownNotice()).toEqual({ kind: "success", text: `Atajo guardado: "${typed}"` });
    });
  });
});
