import { cleanup, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { endPage } from "../../root/rootTestKit";
import { openTimerTab, type TimerPage } from "./timerViewTestKit";
import { builtInProjects } from "../../model/defaults";
import type { Project } from "../../model/types";

let page: TimerPage | undefined;
let answer = true;
afterEach(() => {
  endPage(page);
  page = undefined;
  answer = true;
});

async function openEditor(projects?: Project[]) {
  page = await openTimerTab(projects ? { projects } : {});
  page.host.handle("dialog:message", () => answer);
  await page.user.click(screen.getByRole("button", { name: "Gestionar proyectos" }));
  return screen.getByRole("dialog", { name: "Gestión de Proyectos" });
}

const storedProjects = () => page!.storage.document().projects as Project[];
const rows = (dialog: HTMLElement) =>
  within(within(dialog).getByRole("list", { name: "Proyectos" })).getAllByRole("listitem");

describe("the projects editor", () => {
  it("creates a trimmed project at the end in the chosen colour, which stays chosen", async () => {
    const dialog = await openEditor();
    const name = within(dialog).getByPlaceholderText("Nombre del proyecto...");
    expect(name).toHaveFocus();
    const user = page!.user;
    await user.click(within(dialog).getByRole("radio", { name: "Esmeralda" }));
    await user.type(name, "  Lectura  {Enter}");
    await page!.flush();

    expect(storedProjects().at(-1)).toMatchObject({
      name: "Lectura",
      color: "#10B981",
      isArchived: false,
    });
    expect(name).toHaveValue("");
    expect(within(dialog).getByRole("radio", { name: "Esmeralda" })).toHaveAttribute(
      "aria-checked",
      "true",
    );
    expect(rows(dialog).at(-1)).toHaveTextContent("Lectura");
    expect(within(dialog).getByText("Proyectos existentes (5)")).toBeInTheDocument();
  });

  it("cuts a long name with an ellipsis and shows it whole as the row's tooltip", async () => {
    const long = "Tesis doctoral sobre sistemas distribuidos tolerantes a fallos";
    const [first, ...rest] = builtInProjects();
    const dialog = await openEditor([{ ...first, name: long }, ...rest]);
    const name = within(rows(dialog)[0]).getByText(long);
    expect(name).toHaveClass("truncate");
    expect(name).toHaveAttribute("title", long);
  });

  it("cannot submit a name of spaces", async () => {
    const dialog = await openEditor();
    await page!.user.type(
      within(dialog).getByPlaceholderText("Nombre del proyecto..."),
      "   {Enter}",
    );
    await page!.flush();
    expect(within(dialog).getByRole("button", { name: "Crear" })).toBeDisabled();
    expect(page!.storage.saves()).toEqual([]);
  });

  it("renames and recolours while keeping the id, creation time and archive flag", async () => {
    const [deepWork, coding] = builtInProjects();
    const archived = { ...coding, isArchived: true };
    const dialog = await openEditor([deepWork, archived]);
    const user = page!.user;
    await user.click(within(dialog).getByRole("checkbox", { name: "Mostrar archivados" }));
    await user.click(
      within(dialog).getByRole("button", { name: `Editar proyecto ${coding.name}` }),
    );
    expect(within(dialog).getByText("Editar Proyecto")).toBeInTheDocument();
    const name = within(dialog).getByPlaceholderText("Nombre del proyecto...");
    expect(name).toHaveValue(coding.name);
    await user.clear(name);
    await user.type(name, "Código");
    await user.click(within(dialog).getByRole("radio", { name: "Rosa" }));
    await user.click(within(dialog).getByRole("button", { name: "Guardar" }));
    await page!.flush();
    expect(storedProjects()[1]).toEqual({ ...archived, name: "Código", color: "#F43F5E" });
    expect(within(dialog).getByText("Nuevo Proyecto")).toBeInTheDocument();
    // The colour chosen for the edit stays chosen for the next project.
    expect(within(dialog).getByRole("radio", { name: "Rosa" })).toHaveAttribute(
      "aria-checked",
      "true",
    );
    await user.type(name, "Lectura{Enter}");
    await page!.flush();
    expect(storedProjects().at(-1)).toMatchObject({ name: "Lectura", color: "#F43F5E" });
  });

  it("marks no swatch for a colour outside the palette, keeps that colour, and never passes it on", async () => {
    const [deepWork, coding] = builtInProjects();
    const dialog = await openEditor([deepWork, { ...coding, color: "#123456" }]);
    const user = page!.user;
    await user.click(
      within(dialog).getByRole("button", { name: `Editar proyecto ${coding.name}` }),
    );
    expect(within(dialog).queryByRole("radio", { checked: true })).toBeNull();
    const name = within(dialog).getByPlaceholderText("Nombre del proyecto...");
    await user.type(name, "!");
    await user.click(within(dialog).getByRole("button", { name: "Guardar" }));
    await page!.flush();
    expect(storedProjects()[1]).toMatchObject({ name: `${coding.name}!`, color: "#123456" });

    // The form is back to a new project in the palette's first colour.
    expect(within(dialog).getByRole("radio", { name: "Violeta" })).toHaveAttribute(
      "aria-checked",
      "true",
    );
    await user.type(name, "Nuevo{Enter}");
    await page!.flush();
    expect(storedProjects().at(-1)).toMatchObject({ name: "Nuevo", color: "#8B5CF6" });
  });

  it("cancels editing back to an empty name and the first colour", async () => {
    const dialog = await openEditor();
    const user = page!.user;
    await user.click(within(dialog).getByRole("button", { name: /Editar proyecto Estudio/ }));
    await user.click(within(dialog).getByRole("button", { name: "Cancelar edición" }));
    expect(within(dialog).getByPlaceholderText("Nombre del proyecto...")).toHaveValue("");
    expect(within(dialog).getByRole("radio", { name: "Violeta" })).toHaveAttribute(
      "aria-checked",
      "true",
    );
    expect(page!.storage.saves()).toEqual([]);
  });

  it("archives without asking, hides archived projects until asked, and restores them", async () => {
    const [deepWork] = builtInProjects();
    const dialog = await openEditor([deepWork]);
    const user = page!.user;
    await user.click(within(dialog).getByRole("button", { name: "Archivar proyecto Deep Work" }));
    await page!.flush();
    expect(storedProjects()[0].isArchived).toBe(true);
    // The button's name turns over unheard: the change itself is told.
    expect(within(dialog).getByRole("status")).toHaveTextContent("Proyecto archivado: Deep Work.");
    expect(page!.host.callsOf("dialog:message")).toEqual([]);
    expect(within(dialog).getByText("Proyectos existentes (0)")).toBeInTheDocument();

    await user.click(within(dialog).getByRole("checkbox", { name: "Mostrar archivados" }));
    expect(within(dialog).getByText("Archivado")).toBeInTheDocument();
    const restore = within(dialog).getByRole("button", { name: "Desarchivar proyecto Deep Work" });
    expect(restore).toHaveAttribute("title", "Desarchivar proyecto");
    await user.click(restore);
    await page!.flush();
    expect(storedProjects()[0].isArchived).toBe(false);
    expect(within(dialog).getByRole("status")).toHaveTextContent(
      "Proyecto desarchivado: Deep Work.",
    );
  });

  it("offers delete only while two projects exist, archived ones counted, and deletes only on yes", async () => {
    const [deepWork, coding] = builtInProjects();
    let dialog = await openEditor([deepWork]);
    expect(within(dialog).queryByRole("button", { name: /Eliminar proyecto/ })).toBeNull();

    cleanup();
    endPage(page);
    dialog = await openEditor([deepWork, { ...coding, isArchived: true }]);
    const user = page!.user;
    await user.click(within(dialog).getByRole("checkbox", { name: "Mostrar archivados" }));
    expect(within(dialog).getAllByRole("button", { name: /Eliminar proyecto/ })).toHaveLength(2);

    answer = false;
    await user.click(within(dialog).getByRole("button", { name: "Eliminar proyecto Deep Work" }));
    await page!.flush();
    expect(page!.host.callsOf("dialog:message")[0]).toMatchObject({
      message: '¿Eliminar el proyecto "Deep Work"?',
    });
    expect(page!.storage.saves()).toEqual([]);

    answer = true;
    await user.click(within(dialog).getByRole("button", { name: "Eliminar proyecto Deep Work" }));
    await page!.flush();
    expect(storedProjects().map((project) => project.id)).toEqual([coding.id]);
    expect(within(dialog).queryByRole("button", { name: /Eliminar proyecto/ })).toBeNull();
  });

  it("keeps the name, colour and edited project when closed and opened again", async () => {
    let dialog = await openEditor();
    const user = page!.user;
    await user.click(within(dialog).getByRole("button", { name: /Editar proyecto Estudio/ }));
    await user.type(within(dialog).getByPlaceholderText("Nombre del proyecto..."), " II");
    await user.click(within(dialog).getByRole("radio", { name: "Azul" }));
    // The footer's "Cerrar"; the header's close button has the same name.
    await user.click(within(dialog).getAllByRole("button", { name: "Cerrar" }).at(-1)!);
    expect(screen.queryByRole("dialog")).toBeNull();

    await user.click(screen.getByRole("button", { name: "Gestionar proyectos" }));
    dialog = screen.getByRole("dialog", { name: "Gestión de Proyectos" });
    expect(within(dialog).getByText("Editar Proyecto")).toBeInTheDocument();
    expect(within(dialog).getByPlaceholderText("Nombre del proyecto...")).toHaveValue(
      "Estudio & Lectura II",
    );
    expect(within(dialog).getByRole("radio", { name: "Azul" })).toHaveAttribute(
      "aria-checked",
      "true",
    );
  });

  it("keeps what was typed and shows the store's error when the save fails, without a duplicate on retry", async () => {
    const dialog = await openEditor();
    const user = page!.user;
    page!.storage.answerFailure("Disco lleno");
    const name = within(dialog).getByPlaceholderText("Nombre del proyecto...");
    await user.type(name, "Lectura{Enter}");
    await page!.flush();
    expect(within(dialog).getByRole("alert")).toHaveTextContent("Disco lleno");
    expect(name).toHaveValue("Lectura");

    page!.storage.answerFailure(null);
    await user.type(name, "{Enter}");
    await page!.flush();
    expect(within(dialog).queryByRole("alert")).toBeNull();
    expect(storedProjects().filter((project) => project.name === "Lectura")).toHaveLength(1);
    expect(name).toHaveValue("");
  });
});
