import { cleanup, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { endPage, pressKey } from "../../root/rootTestKit";
import { builtInPresets } from "../../model/defaults";
import type { Preset } from "../../model/types";
import { openTimerTab, type TimerPage } from "./timerViewTestKit";

let page: TimerPage | undefined;
afterEach(() => {
  endPage(page);
  page = undefined;
});

async function openEditor(presets?: Preset[]) {
  page = await openTimerTab(presets ? { presets } : {});
  page.host.handle("dialog:message", () => answer);
  await page.user.click(screen.getByRole("button", { name: "Gestionar presets" }));
  return screen.getByRole("dialog", { name: "Gestión de Presets" });
}

let answer = true;

function field(dialog: HTMLElement, label: string) {
  return within(dialog).getByLabelText(label) as HTMLInputElement;
}

function formValues(dialog: HTMLElement) {
  return [
    "Nombre del preset:",
    "Trabajo (min):",
    "D. Corto (min):",
    "D. Largo (min):",
    "Ciclos:",
  ].map((label) => field(dialog, label).value);
}

describe("the presets editor", () => {
  it("lists every preset with its lengths and creates a new one at the end", async () => {
    const dialog = await openEditor();
    expect(field(dialog, "Nombre del preset:")).toHaveFocus();
    expect(
      within(dialog).getByText("25m trabajo • 5m corto • 15m largo • 4 ciclos"),
    ).toBeInTheDocument();
    const submit = within(dialog).getByRole("button", { name: "Guardar Preset" });
    expect(submit).toBeDisabled();

    const user = page!.user;
    await user.type(field(dialog, "Nombre del preset:"), "   ");
    expect(submit).toBeDisabled();
    await user.type(field(dialog, "Nombre del preset:"), "Deep Focus 45/15 ");
    await user.clear(field(dialog, "Trabajo (min):"));
    await user.type(field(dialog, "Trabajo (min):"), "45");
    await user.click(submit);
    await page!.flush();

    const stored = page!.storage.document().presets as Preset[];
    expect(stored.at(-1)).toMatchObject({
      name: "Deep Focus 45/15",
      workMin: 45,
      shortBreakMin: 5,
      longBreakMin: 15,
      cycles: 4,
      isCustom: true,
    });
    expect(formValues(dialog)).toEqual(["", "25", "5", "15", "4"]);
    // The focus goes to the new row, and the creation is told.
    expect(
      within(dialog).getByRole("button", { name: "Editar preset Deep Focus 45/15" }),
    ).toHaveFocus();
    expect(within(dialog).getByRole("status")).toHaveTextContent(
      "Preset creado: Deep Focus 45/15.",
    );
  });

  it.each([
    ["Trabajo (min):", "181"],
    ["Trabajo (min):", "0"],
    ["Trabajo (min):", ""],
    ["Ciclos:", "12.5"],
  ])("refuses %s %j", async (label, value) => {
    const dialog = await openEditor();
    const user = page!.user;
    await user.type(field(dialog, "Nombre del preset:"), "Raro");
    await user.clear(field(dialog, label));
    if (value) await user.type(field(dialog, label), value);
    const before = page!.storage.saves().length;
    await user.click(within(dialog).getByRole("button", { name: "Guardar Preset" }));
    await page!.flush();
    expect(page!.storage.saves().length).toBe(before);
    expect(field(dialog, "Nombre del preset:")).toHaveValue("Raro");
  });

  it("cuts a long name with an ellipsis and shows it whole as its tooltip", async () => {
    const long = "Pomodoro Clásico (25/5) para escritura larga";
    const [first, ...rest] = builtInPresets();
    const dialog = await openEditor([{ ...first, name: long }, ...rest]);
    const name = within(dialog).getByText(long);
    expect(name).toHaveClass("truncate");
    expect(name).toHaveAttribute("title", long);
  });

  it("edits a preset, and Cancelar edición leaves it unchanged with a fresh form", async () => {
    const dialog = await openEditor();
    const user = page!.user;
    await user.click(
      within(dialog).getByRole("button", { name: "Editar preset Ultra Focus (50/10)" }),
    );
    expect(within(dialog).getByText("Editar Preset")).toBeInTheDocument();
    expect(formValues(dialog)).toEqual(["Ultra Focus (50/10)", "50", "10", "30", "3"]);
    await user.clear(field(dialog, "Ciclos:"));
    await user.type(field(dialog, "Ciclos:"), "5");
    await user.click(within(dialog).getByRole("button", { name: "Cancelar edición" }));
    expect(within(dialog).getByText("Nuevo Preset")).toBeInTheDocument();
    expect(formValues(dialog)).toEqual(["", "25", "5", "15", "4"]);
    expect(page!.storage.saves()).toEqual([]);

    await user.click(
      within(dialog).getByRole("button", { name: "Editar preset Ultra Focus (50/10)" }),
    );
    await user.clear(field(dialog, "Ciclos:"));
    await user.type(field(dialog, "Ciclos:"), "5");
    await user.click(within(dialog).getByRole("button", { name: "Actualizar Preset" }));
    await page!.flush();
    const stored = page!.storage.document().presets as Preset[];
    expect(stored.find((preset) => preset.id === "preset-extended")).toMatchObject({
      cycles: 5,
      workMin: 50,
    });
    expect(stored).toHaveLength(builtInPresets().length);
    expect(within(dialog).getByText("Nuevo Preset")).toBeInTheDocument();
  });

  it("deletes only on yes, and offers no delete button for a single preset", async () => {
    answer = false;
    let dialog = await openEditor();
    await page!.user.click(
      within(dialog).getByRole("button", { name: "Eliminar preset Sprint Rápido (15/3)" }),
    );
    await page!.flush();
    expect(page!.host.callsOf("dialog:message").at(-1)).toMatchObject({
      message: '¿Eliminar preset "Sprint Rápido (15/3)"?',
      buttons: "yes-no",
    });
    expect(page!.storage.saves()).toEqual([]);
    const bin = within(dialog).getByRole("button", {
      name: "Eliminar preset Sprint Rápido (15/3)",
    });
    expect(bin).toHaveFocus();

    // The focus goes to the row that takes the deleted one's place, else the one before it.
    const row = bin.closest("li")!;
    const neighbour = (row.nextElementSibling ?? row.previousElementSibling)!.querySelector(
      "button",
    );
    answer = true;
    await page!.user.click(bin);
    await page!.flush();
    expect((page!.storage.document().presets as Preset[]).map((preset) => preset.id)).not.toContain(
      "preset-quick",
    );
    expect(neighbour).toHaveFocus();
    expect(within(dialog).getByRole("status")).toHaveTextContent(
      "Preset eliminado: Sprint Rápido (15/3).",
    );

    cleanup();
    endPage(page);
    dialog = await openEditor([builtInPresets()[0]]);
    expect(within(dialog).queryByRole("button", { name: /Eliminar preset/ })).toBeNull();
    expect(within(dialog).getByRole("button", { name: /Editar preset/ })).toBeInTheDocument();
  });

  it("keeps the form when closed and opened again, and the keys typed in it stay in it", async () => {
    let dialog = await openEditor();
    const user = page!.user;
    await user.click(
      within(dialog).getByRole("button", { name: "Editar preset Ultra Focus (50/10)" }),
    );
    await user.clear(field(dialog, "Nombre del preset:"));
    await user.type(field(dialog, "Nombre del preset:"), "Largo");
    // Space on a button is the button's, not the timer's; Escape closes the dialog only.
    within(dialog).getByRole("button", { name: "Cancelar edición" }).focus();
    pressKey("Space");
    expect(page!.useTimerStore.getState().status).toBe("idle");
    // The footer's "Cerrar"; the header's close button has the same name.
    await user.click(within(dialog).getAllByRole("button", { name: "Cerrar" }).at(-1)!);
    expect(screen.queryByRole("dialog")).toBeNull();

    await user.click(screen.getByRole("button", { name: "Gestionar presets" }));
    dialog = screen.getByRole("dialog", { name: "Gestión de Presets" });
    expect(within(dialog).getByText("Editar Preset")).toBeInTheDocument();
    expect(formValues(dialog)).toEqual(["Largo", "50", "10", "30", "3"]);
    pressKey("Escape");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("keeps what was typed and shows the store's error when the save fails, and a retry adds nothing twice", async () => {
    const dialog = await openEditor();
    const user = page!.user;
    page!.storage.answerFailure("Disco lleno");
    await user.type(field(dialog, "Nombre del preset:"), "Nuevo");
    await user.click(within(dialog).getByRole("button", { name: "Guardar Preset" }));
    await page!.flush();
    expect(within(dialog).getByRole("alert")).toHaveTextContent("Disco lleno");
    expect(formValues(dialog)).toEqual(["Nuevo", "25", "5", "15", "4"]);

    page!.storage.answerFailure(null);
    await user.click(within(dialog).getByRole("button", { name: /Preset$/ }));
    await page!.flush();
    expect(within(dialog).queryByRole("alert")).toBeNull();
    const names = (page!.storage.document().presets as Preset[]).map((preset) => preset.name);
    expect(names.filter((name) => name === "Nuevo")).toHaveLength(1);
    expect(formValues(dialog)).toEqual(["", "25", "5", "15", "4"]);
  });
});
