import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { Project, Session, Settings } from "../../model/types";
import { CalendarView } from "./CalendarView";
import { useAnnouncement } from "../../state/announcer";
import {
  calendarKit,
  project,
  projectA,
  projectB,
  sessionAt,
  sessionFor,
  setUpCalendar,
  tearDownCalendar,
} from "./calendarTestKit";

async function showCalendar(
  document: {
    now?: string;
    sessions?: Session[];
    projects?: Project[];
    settings?: Partial<Settings> | Record<string, unknown>;
  } = {},
) {
  await setUpCalendar({
    now: document.now ?? "2025-03-07T12:00",
    projects: document.projects ?? [projectA, projectB],
    sessions: document.sessions ?? [],
    settings: document.settings,
  });
  const user = userEvent.setup();
  render(<CalendarView />);
  return user;
}

const title = () => screen.getByRole("heading", { level: 1 }).textContent;
const cell = (name: string) => screen.getByTitle(name, { exact: false });
const cellNamed = (dayAndMonth: string) => screen.getByTitle(new RegExp(`^${dayAndMonth}: `));
const column = (name: string) => screen.getByRole("region", { name });

function levelOf(element: HTMLElement): number {
  const match = /var\(--heat-(\d)\)/.exec(element.getAttribute("style") ?? "");
  return match ? Number(match[1]) : -1;
}

describe("month page", () => {
  it("shows the month's grid with weekday headers, goal, legend and markers", async () => {
    await showCalendar({ sessions: [sessionFor("2025-03-07T09:00", 4 * 3600)] });
    expect(title()).toBe("Marzo 2025");
    for (const name of ["Lun", "Mar", "Mié", "Jue", "Vie", "Sáb", "Dom"]) {
      expect(screen.getByText(name)).toBeInTheDocument();
    }
    // March 2025 begins on a Saturday: 24 February to 6 April.
    const cells = screen.getAllByTitle(/^\d+ \p{L}+: /u);
    expect(cells).toHaveLength(42);
    expect(cells[0]).toHaveAttribute("title", "24 Febrero: 0s");
    expect(cells[41]).toHaveAttribute("title", "6 Abril: 0s");
    expect(cells[0]).toHaveClass("opacity-30");

    const full = cell("7 Marzo: 4h");
    expect(full).toHaveClass("heatmap-cell");
    expect(levelOf(full)).toBe(4);
    expect(full.getAttribute("style")).toContain("box-shadow");
    expect(full).toHaveAttribute("aria-current", "date");
    expect(within(full).getByText("4h")).toBeInTheDocument();
    expect(cellNamed("8 Marzo").getAttribute("style")).not.toContain("box-shadow");

    expect(screen.getByText("Meta diaria: 4.0h")).toBeInTheDocument();
    const squares = ["0 nivel", "1 nivel", "2 nivel", "3 nivel", "4 nivel"].map((name) =>
      screen.getByRole("img", { name }),
    );
    squares.forEach((square, level) => {
      expect(square).toHaveClass("heatmap-cell");
      expect(levelOf(square)).toBe(level);
    });
    expect(document.querySelector(".calendar-toolbar .calendar-toolbar-actions")).not.toBeNull();
  });

  it("counts breaks, and shares a session past midnight between its two cells", async () => {
    await showCalendar({
      sessions: [
        sessionFor("2025-03-03T10:00", 15 * 60, { type: "longBreak" }),
        sessionAt("2025-03-04T23:30", "2025-03-05T00:30"),
        sessionAt("2025-03-10T22:00", "2025-03-12T02:00"),
      ],
    });
    expect(levelOf(cell("3 Marzo: 15m"))).toBe(1);
    expect(cell("4 Marzo: 30m")).toBeInTheDocument();
    expect(cell("5 Marzo: 30m")).toBeInTheDocument();
    expect(cell("10 Marzo: 2h")).toBeInTheDocument();
    expect(levelOf(cell("11 Marzo: 24h"))).toBe(4);
    expect(cell("12 Marzo: 2h")).toBeInTheDocument();
  });

  it.each([0, -30, "abc", null])("reads a daily goal of %o as 240 minutes", async (goal) => {
    await showCalendar({
      sessions: [sessionFor("2025-03-05T09:00", 2 * 3600)],
      settings: { dailyGoalMin: goal },
    });
    expect(screen.getByText("Meta diaria: 4.0h")).toBeInTheDocument();
    expect(levelOf(cell("5 Marzo: 2h"))).toBe(2);
  });

  it("measures the heat against the daily goal", async () => {
    await showCalendar({
      sessions: [sessionFor("2025-03-05T09:00", 2 * 3600)],
      settings: { dailyGoalMin: 120 },
    });
    expect(screen.getByText("Meta diaria: 2.0h")).toBeInTheDocument();
    expect(levelOf(cell("5 Marzo: 2h"))).toBe(4);
  });
});

describe("moving in time", () => {
  it("moves the highlighted day on after the machine slept over midnight", async () => {
    await showCalendar({ now: "2025-03-07T22:00" });
    expect(cellNamed("7 Marzo")).toHaveAttribute("aria-current", "date");
    vi.setSystemTime(new Date("2025-03-08T08:00"));
    act(() => {
      window.dispatchEvent(new Event("focus"));
    });
    expect(cellNamed("7 Marzo")).not.toHaveAttribute("aria-current");
    expect(cellNamed("8 Marzo")).toHaveAttribute("aria-current", "date");
  });

  it("steps from 31 January to February and March, and back from 31 March", async () => {
    const user = await showCalendar({ now: "2025-01-31T12:00" });
    expect(title()).toBe("Enero 2025");
    const next = screen.getByRole("button", { name: "Siguiente (Flecha derecha)" });
    const previous = screen.getByRole("button", { name: "Anterior (Flecha izquierda)" });
    expect(next).toHaveAttribute("title", "Siguiente (Flecha derecha)");
    expect(previous).toHaveAttribute("title", "Anterior (Flecha izquierda)");
    await user.click(next);
    expect(title()).toBe("Febrero 2025");
    await user.click(next);
    expect(title()).toBe("Marzo 2025");
    await user.click(screen.getByRole("button", { name: "Hoy" }));
    expect(title()).toBe("Enero 2025");

    tearDownCalendar();
    document.body.innerHTML = "";
    const again = await showCalendar({ now: "2025-03-31T12:00" });
    await again.click(screen.getByRole("button", { name: "Anterior (Flecha izquierda)" }));
    expect(title()).toBe("Febrero 2025");
  });

  it("shows week titles within a month and across a year end, keeping the date between modes", async () => {
    const user = await showCalendar({ now: "2025-03-07T12:00" });
    await user.click(screen.getByRole("button", { name: "Semana" }));
    expect(screen.getByRole("button", { name: "Semana" })).toHaveAttribute("aria-pressed", "true");
    expect(title()).toBe("3 - 9 De Marzo 2025");
    for (let week = 0; week < 43; week += 1) fireEvent.keyDown(window, { key: "ArrowRight" });
    expect(title()).toBe("29 Diciembre - 4 Enero 2026");
    // The reference date is now Friday 2 January 2026.
    await user.click(screen.getByRole("button", { name: "Mes (Heatmap)" }));
    expect(title()).toBe("Enero 2026");
    fireEvent.keyDown(window, { key: "ArrowLeft" });
    expect(title()).toBe("Diciembre 2025");
  });

  it("is one Tab stop in the month, whose days the keys move between, leaving the month keys alone", async () => {
    await showCalendar({ now: "2025-03-07T12:00" });
    const stops = () => screen.getAllByTitle(/^\d+ \p{L}+: /u).filter((day) => day.tabIndex === 0);
    expect(stops()).toEqual([cellNamed("7 Marzo")]);

    cellNamed("7 Marzo").focus();
    fireEvent.keyDown(cellNamed("7 Marzo"), { key: "ArrowRight" });
    expect(title()).toBe("Marzo 2025");
    expect(cellNamed("8 Marzo")).toHaveFocus();
    expect(stops()).toEqual([cellNamed("8 Marzo")]);

    // Past the month's end the page follows the focus.
    fireEvent.keyDown(cellNamed("8 Marzo"), { key: "PageDown" });
    expect(title()).toBe("Abril 2025");
    expect(cellNamed("8 Abril")).toHaveFocus();
    fireEvent.keyDown(cellNamed("8 Abril"), { key: "End" });
    expect(cellNamed("13 Abril")).toHaveFocus();
    // A day focused otherwise (a click) is where the keys go on from.
    cellNamed("2 Abril").focus();
    fireEvent.keyDown(cellNamed("2 Abril"), { key: "ArrowUp" });
    expect(title()).toBe("Marzo 2025");
    expect(cellNamed("26 Marzo")).toHaveFocus();

    // The toolbar's month keys move the page, not the focus held on a day.
    const previous = screen.getByRole("button", { name: "Anterior (Flecha izquierda)" });
    previous.focus();
    fireEvent.keyDown(previous, { key: "ArrowLeft" });
    expect(title()).toBe("Febrero 2025");
    expect(previous).toHaveFocus();
    expect(stops()).toEqual([cellNamed("1 Febrero")]);
  });

  it("leaves the arrows to the project filter and to open modals", async () => {
    const user = await showCalendar();
    const filter = screen.getByRole("combobox");
    filter.focus();
    fireEvent.keyDown(filter, { key: "ArrowRight" });
    expect(title()).toBe("Marzo 2025");

    await user.click(cellNamed("5 Marzo"));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    fireEvent.keyDown(window, { key: "ArrowRight" });
    await user.click(screen.getAllByRole("button", { name: "Cerrar" })[0]);
    expect(title()).toBe("Marzo 2025");

    await user.click(screen.getByRole("button", { name: "Añadir sesión" }));
    fireEvent.keyDown(document.body, { key: "ArrowLeft" });
    await user.click(screen.getByRole("button", { name: "Cancelar" }));
    expect(title()).toBe("Marzo 2025");

    fireEvent.keyDown(document.body, { key: "ArrowLeft" });
    expect(title()).toBe("Febrero 2025");
  });
});

describe("week page", () => {
  it("lists sessions on the days of their start and end with the whole session's minutes", async () => {
    const user = await showCalendar({
      sessions: [
        sessionAt("2025-03-03T22:00", "2025-03-05T02:00", { note: "Maratón" }),
        sessionAt("2025-03-06T23:30", "2025-03-07T00:30"),
        sessionAt("2025-03-08T23:00", "2025-03-09T00:00", { projectId: "proj-gone" }),
      ],
    });
    await user.click(screen.getByRole("button", { name: "Semana" }));

    const monday = column("Lun 3");
    expect(within(monday).getByText("22:00 - 02:00")).toBeInTheDocument();
    expect(within(monday).getByText("1680m")).toBeInTheDocument();
    expect(within(monday).getByText("Maratón")).toBeInTheDocument();
    expect(within(column("Mar 4")).getByText("Sin sesiones")).toBeInTheDocument();
    expect(within(column("Mié 5")).getByText("22:00 - 02:00")).toBeInTheDocument();
    expect(within(column("Mar 4")).getByText("24h")).toBeInTheDocument();

    for (const day of ["Jue 6", "Vie 7"]) {
      expect(within(column(day)).getByText("23:30 - 00:30")).toBeInTheDocument();
      expect(within(column(day)).getByText("60m")).toBeInTheDocument();
      expect(within(column(day)).getByText("30m")).toBeInTheDocument();
    }

    // Ends at 00:00: listed on Sunday too, though Sunday's total does not hold it.
    for (const day of ["Sáb 8", "Dom 9"]) {
      expect(within(column(day)).getByText("23:00 - 00:00")).toBeInTheDocument();
      expect(within(column(day)).getByText("General")).toBeInTheDocument();
    }
    expect(within(column("Dom 9")).getByText("-")).toBeInTheDocument();
    expect(within(column("Vie 7")).getByRole("button", { current: "date" })).toBeInTheDocument();
  });

  it("colours cards by project, and without one by the theme", async () => {
    const user = await showCalendar({
      sessions: [
        sessionFor("2025-03-05T09:00", 1500, { projectId: projectB.id }),
        sessionFor("2025-03-05T11:00", 1500, { projectId: "proj-gone" }),
      ],
      settings: { colorTheme: "oled" },
    });
    await user.click(screen.getByRole("button", { name: "Semana" }));
    const day = column("Mié 5");
    const beta = within(day).getByText("Beta").closest("button")!;
    expect(beta.style.background).toBe("rgba(245, 158, 11, 0.145)");
    const general = within(day).getByText("General").closest("button")!;
    expect(general.getAttribute("style")).toContain("var(--accent-primary)");
  });

  it("opens the form from a card and the day detail from a header", async () => {
    const user = await showCalendar({ sessions: [sessionFor("2025-03-05T09:00", 1500)] });
    await user.click(screen.getByRole("button", { name: "Semana" }));
    await user.click(within(column("Mié 5")).getByText("Alfa"));
    expect(screen.getByRole("dialog", { name: "Editar Sesión" })).toBeInTheDocument();
    expect(screen.getAllByRole("dialog")).toHaveLength(1);
    await user.click(screen.getByRole("button", { name: "Cancelar" }));

    await user.click(within(column("Mié 5")).getByText("25m", { selector: "span.block" }));
    expect(
      screen.getByRole("dialog", { name: "Miércoles, 5 De Marzo De 2025" }),
    ).toBeInTheDocument();
  });
});

describe("what a screen reader is told", () => {
  it("names each day by its full date and each week session by its day, and tells a step", async () => {
    const user = await showCalendar({
      sessions: [sessionFor("2025-03-05T09:00", 1500, { note: "Lectura" })],
    });
    expect(screen.getByRole("button", { name: "lunes, 24 de febrero de 2025" })).toHaveAttribute(
      "title",
      "24 Febrero: 0s",
    );
    expect(
      screen.getByRole("button", { name: "miércoles, 5 de marzo de 2025, 25m" }),
    ).toBeInTheDocument();
    expect(useAnnouncement.getState().text).not.toBe("Marzo 2025");

    await user.click(screen.getByRole("button", { name: "Siguiente (Flecha derecha)" }));
    expect(useAnnouncement.getState().text).toBe("Abril 2025");
    await user.click(screen.getByRole("button", { name: "Hoy" }));
    await user.click(screen.getByRole("button", { name: "Semana" }));
    expect(useAnnouncement.getState().text).toBe("3 - 9 De Marzo 2025");

    const wednesday = column("Mié 5");
    expect(
      within(wednesday).getByRole("button", { name: "miércoles, 5 de marzo de 2025, 25m" }),
    ).toBeInTheDocument();
    expect(
      within(wednesday).getByRole("button", {
        name: "miércoles, 5 de marzo de 2025: 09:00 - 09:25, 25m, Alfa, Lectura",
      }),
    ).toBeInTheDocument();
  });
});

describe("project filter", () => {
  it("offers open projects and counts only the chosen one's sessions, also in the day detail", async () => {
    const archived = { ...project("proj-old", "Antiguo"), isArchived: true };
    const user = await showCalendar({
      projects: [projectA, projectB, archived],
      sessions: [
        sessionFor("2025-03-05T09:00", 3600, { projectId: projectA.id, note: "de Alfa" }),
        sessionFor("2025-03-05T11:00", 1800, { projectId: projectB.id, note: "de Beta" }),
        sessionFor("2025-03-05T13:00", 600, { projectId: archived.id }),
      ],
    });
    const filter = screen.getByRole("combobox");
    expect(
      within(filter)
        .getAllByRole("option")
        .map((option) => option.textContent),
    ).toEqual(["Todos los proyectos", "Alfa", "Beta"]);
    expect(cell("5 Marzo: 1h 40m")).toBeInTheDocument();

    await user.selectOptions(filter, projectB.id);
    expect(cell("5 Marzo: 30m")).toBeInTheDocument();
    await user.click(cell("5 Marzo: 30m"));
    const detail = screen.getByRole("dialog");
    expect(within(detail).getByText("Total trabajado: 30m")).toBeInTheDocument();
    expect(within(detail).getByText('"de Beta"')).toBeInTheDocument();
    expect(within(detail).queryByText('"de Alfa"')).toBeNull();
  });
});

describe("handing over between the modals", () => {
  it("adds from the day detail on its day, without reopening it", async () => {
    const user = await showCalendar();
    await user.click(cellNamed("2 Marzo"));
    await user.click(screen.getByRole("button", { name: "Añadir sesión manual" }));
    const form = screen.getByRole("dialog", { name: "Añadir Sesión Manual" });
    expect(screen.getAllByRole("dialog")).toHaveLength(1);
    expect(within(form).getByLabelText("Fecha:")).toHaveValue("02/03/2025");
    expect(within(form).getByLabelText("Hora de inicio:")).toHaveValue("12:00");
    await user.click(within(form).getByRole("button", { name: "Crear sesión" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(calendarKit().storedSessions()).toHaveLength(1);
    expect(cell("2 Marzo: 25m")).toBeInTheDocument();
  });

  it("edits from the day detail, and the toolbar proposes now", async () => {
    const user = await showCalendar({ sessions: [sessionFor("2025-03-05T09:00", 1500)] });
    await user.click(cell("5 Marzo: 25m"));
    await user.click(screen.getByRole("button", { name: /^Editar sesión / }));
    expect(screen.getByRole("dialog", { name: "Editar Sesión" })).toBeInTheDocument();
    expect(screen.getByLabelText("Hora de inicio:")).toHaveValue("09:00");
    await user.click(screen.getByRole("button", { name: "Cancelar" }));
    expect(screen.queryByRole("dialog")).toBeNull();

    await user.click(screen.getByRole("button", { name: "Añadir sesión" }));
    expect(screen.getByLabelText("Fecha:")).toHaveValue("07/03/2025");
    expect(screen.getByLabelText("Hora de inicio:")).toHaveValue("12:00");
  });
});

// The store may change under an open view (a session recorded by the timer).
it("shows a session recorded while the calendar is open", async () => {
  await showCalendar();
  const { useDataStore } = await import("../../state/dataStore");
  await act(() =>
    useDataStore.getState().addSession({ ...sessionFor("2025-03-06T09:00", 1500), id: undefined }),
  );
  expect(cell("6 Marzo: 25m")).toBeInTheDocument();
});
