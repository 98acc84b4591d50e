import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../test/fakeHost";
import { alertDialog, confirmDialog, installNativeAlert, saveFileDialog } from "./nativeDialogs";

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost({ label: "main" });
});
afterEach(() => host.uninstall());

describe("confirmDialog", () => {
  it.each([
    { answer: true, result: true },
    { answer: false, result: false },
  ])("answers $result when the user says $answer", async ({ answer, result }) => {
    host.handle("dialog:message", () => answer);
    await expect(confirmDialog("¿Eliminar el proyecto?")).resolves.toBe(result);
    expect(host.callsOf("dialog:message")).toEqual([
      { message: "¿Eliminar el proyecto?", title: "Quillmet", kind: "warning", buttons: "yes-no" },
    ]);
  });

  it("counts a dialog that cannot be shown as no", async () => {
    host.handle("dialog:message", () => {
      throw "Command dialog:message not allowed by ACL";
    });
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await expect(confirmDialog("¿Borrar el historial?")).resolves.toBe(false);
    expect(error).toHaveBeenCalled();
  });
});

describe("alerts", () => {
  it("routes window.alert to the native box until undone", async () => {
    host.handle("dialog:message", () => true);
    const original = window.alert;
    const undo = installNativeAlert();
    window.alert("No se pudo activar el modo mini.\n\nfallo");
    undo();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(host.callsOf("dialog:message")).toEqual([
      {
        message: "No se pudo activar el modo mini.\n\nfallo",
        title: "Quillmet",
        kind: "info",
        buttons: "ok",
      },
    ]);
    expect(window.alert).toBe(original);
  });

  it("keeps the text in the console when the box cannot be shown", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await expect(alertDialog("Exportación fallida")).resolves.toBeUndefined();
    expect(error).toHaveBeenCalledWith(
      "No se pudo mostrar el mensaje:",
      "Command dialog:message not found",
      "Exportación fallida",
    );
  });
});

describe("file dialogs", () => {
  it("sends the filters and answers null when cancelled", async () => {
    host.handle("dialog:save", () => null);
    const filters = [{ name: "CSV", extensions: ["csv"] }];
    await expect(saveFileDialog({ filters, defaultPath: "quillmet.csv" })).resolves.toBeNull();
    expect(host.callsOf("dialog:save")).toEqual([{ filters, defaultPath: "quillmet.csv" }]);
  });
});
