import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { giveChartsASize } from "../../test/chartSize";
import { getByFullText, queryByFullText } from "../../test/textMatch";
import { project, sessionFor } from "../../model/calendar/calendarFixtures";
import { useDataStore } from "../../state/dataStore";
import { focusAnalyticsOf } from "../../model/statistics/focusAnalytics";
import { streakStatsOf } from "../../model/statistics/statistics";
import type { Session, Settings } from "../../model/types";
import { StatsView } from "./StatsView";

vi.mock("../../model/statistics/focusAnalytics", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../../model/statistics/focusAnalytics")>();
  return { ...actual, focusAnalyticsOf: vi.fn(actual.focusAnalyticsOf) };
});
vi.mock("../../model/statistics/statistics", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../../model/statistics/statistics")>();
  return { ...actual, streakStatsOf: vi.fn(actual.streakStatsOf) };
});

const pristineStore = useDataStore.getState();
const deepWork = project("proj-a", "Deep Work", "#6366F1");
let restoreCharts: () => void;

function openWith(sessions: Session[], settings: Record<string, unknown> = {}) {
  act(() => {
    useDataStore.setState({
      sessions,
      projects: [deepWork],
      tasks: [],
      settings: { ...pristineStore.settings, ...settings } as Settings,
    });
  });
  return render(<StatsView />);
}

/** A work session at a local time of the frozen "now" (15 December 2026, a Tuesday). */
const at = (local: string, seconds: number, fields: Partial<Session> = {}) =>
  sessionFor(local, seconds, fields);

function card(title: string): HTMLElement {
  return screen.getByRole("heading", { name: title }).closest<HTMLElement>(".glass")!;
}

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-12-15T12:00"), toFake: ["Date"] });
  restoreCharts = giveChartsASize();
});

afterEach(() => {
  restoreCharts();
  vi.useRealTimers();
  act(() => useDataStore.setState(pristineStore, true));
});

describe("StatsView periods", () => {
  it("opens on the month, headed with its name, with a day label for its first and last day", () => {
    openWith([at("2026-12-03T09:00", 3600)]);
    expect(screen.getByRole("button", { name: "Mes" })).toHaveAttribute("aria-pressed", "true");
    const daily = card("Horas Trabajadas por Día");
    expect(within(daily).getByText("Mes de Diciembre")).toBeInTheDocument();
    const drawing = within(daily).getByRole("img", { name: "Horas Trabajadas por Día" });
    expect(within(drawing).getByText("1 Dic")).toBeInTheDocument();
    expect(within(drawing).getByText("31 Dic")).toBeInTheDocument();
  });

  it("carries each chart's figures as text: a summary and a table of the values", () => {
    openWith([
      at("2026-12-03T09:00", 3600),
      at("2026-12-03T10:00", 1800),
      at("2026-12-14T16:00", 1800),
    ]);
    const daily = within(card("Horas Trabajadas por Día"));
    const days = daily.getByRole("table", { name: "Horas trabajadas por día" });
    expect(within(days).getAllByRole("row")).toHaveLength(32);
    expect(within(days).getByRole("row", { name: "3 Dic 1.5 h" })).toBeInTheDocument();
    expect(within(days).getByRole("row", { name: "4 Dic 0 h" })).toBeInTheDocument();
    expect(
      daily.getByText("2 h en 31 días, 2 con trabajo; el día con más horas, 3 Dic: 1.5 h."),
    ).toBeInTheDocument();

    const hourly = within(card("Curva de Productividad por Franja Horaria"));
    const hours = hourly.getByRole("table", { name: "Horas acumuladas por franja horaria" });
    expect(within(hours).getAllByRole("row")).toHaveLength(25);
    expect(hourly.getByText(/^Tu mejor momento: 09:00, con 1 h acumuladas\.$/)).toBeInTheDocument();
  });

  it("a custom range holds the 31 days up to today and is compared with the 31 before", async () => {
    const user = userEvent.setup();
    openWith([
      at("2026-11-15T10:00", 3600),
      at("2026-12-15T09:00", 3600),
      at("2026-10-20T10:00", 3600),
      at("2026-10-10T10:00", 5 * 3600),
    ]);
    await user.click(screen.getByRole("button", { name: "Personalizado" }));
    expect(screen.getByLabelText("Desde:")).toHaveValue("15/11/2026");
    expect(screen.getByLabelText("Hasta:")).toHaveValue("15/12/2026");
    expect(within(card("Horas Productivas")).getByText("2h")).toBeInTheDocument();
    expect(screen.getByText("+100.0% vs anterior")).toBeInTheDocument();
    expect(screen.getByText("Rango personalizado")).toBeInTheDocument();
  });

  it("an emptied date field leaves the period empty, and the streak and goals as they are", async () => {
    const user = userEvent.setup();
    openWith([at("2026-12-15T09:00", 1500)]);
    await user.click(screen.getByRole("button", { name: "Personalizado" }));
    await user.clear(screen.getByLabelText("Desde:"));
    expect(within(card("Horas Productivas")).getByText("0s")).toBeInTheDocument();
    expect(screen.getByText("No hay horas registradas en este periodo")).toBeInTheDocument();
    expect(within(card("Racha de Productividad")).getByText("1 día")).toBeInTheDocument();
    expect(getByFullText("25m / 4.0h (10%)")).toBeInTheDocument();
  });

  it("switching the period recomputes neither the streak nor the concentration panel", async () => {
    const user = userEvent.setup();
    openWith([at("2026-12-15T09:00", 1500)]);
    const streakCalls = vi.mocked(streakStatsOf).mock.calls.length;
    const focusCalls = vi.mocked(focusAnalyticsOf).mock.calls.length;
    expect(Math.min(streakCalls, focusCalls)).toBeGreaterThan(0);
    await user.click(screen.getByRole("button", { name: "Año" }));
    await user.click(screen.getByRole("button", { name: "Hoy" }));
    expect(within(card("Horas Trabajadas por Día")).getByText("Hoy")).toBeInTheDocument();
    expect(vi.mocked(streakStatsOf).mock.calls.length).toBe(streakCalls);
    expect(vi.mocked(focusAnalyticsOf).mock.calls.length).toBe(focusCalls);
  });

  it("keeps today's range past midnight until it looks at the clock, then moves to the new day", () => {
    vi.setSystemTime(new Date("2026-12-15T23:50"));
    openWith([at("2026-12-15T09:00", 1500)]);
    vi.setSystemTime(new Date("2026-12-16T00:20"));
    act(() => {
      useDataStore.setState({
        sessions: [at("2026-12-16T00:00", 600), at("2026-12-15T10:00", 1500)],
      });
    });
    expect(getByFullText("25m / 4.0h (10%)")).toBeInTheDocument();
    // Shown again after a sleep: today is the 16th, with its ten minutes.
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(getByFullText("10m / 4.0h (4%)")).toBeInTheDocument();
  });
});

describe("StatsView cards", () => {
  it("without sessions shows zeros and every empty text", () => {
    openWith([]);
    expect(within(card("Horas Productivas")).getByText("0s")).toBeInTheDocument();
    expect(screen.getByText("Sin datos previos")).toBeInTheDocument();
    expect(getByFullText("0 sesiones")).toBeInTheDocument();
    expect(getByFullText("Promedio: 0s por sesión")).toBeInTheDocument();
    // The current streak and the record.
    expect(within(card("Racha de Productividad")).getAllByText("0 días")).toHaveLength(2);
    expect(screen.getByText("Sin datos")).toBeInTheDocument();
    expect(screen.getByText("Sin proyectos registrados")).toBeInTheDocument();
    expect(screen.getByText("No hay horas registradas en este periodo")).toBeInTheDocument();
    expect(screen.getByText("Sin proyectos con actividad")).toBeInTheDocument();
    expect(screen.getByText("No hay sesiones para calcular la curva horaria")).toBeInTheDocument();
    expect(getByFullText("Valoraciones: 0 · Media: —")).toBeInTheDocument();
    expect(screen.getByText(/^Datos insuficientes: hacen falta/)).toBeInTheDocument();
    const bars = screen.getAllByTestId("trend-bar");
    expect(bars).toHaveLength(8);
    expect(bars.every((bar) => bar.style.height === "2px")).toBe(true);
  });

  it("a streak of 1 reads 1 día, a record of 1 reads 1 días", () => {
    openWith([at("2026-12-15T09:00", 1500)]);
    expect(within(card("Racha de Productividad")).getByText("1 día")).toBeInTheDocument();
    expect(getByFullText("Récord histórico: 1 días")).toBeInTheDocument();
  });

  it.each<[string, Session[], string]>([
    ["a previous period without work", [at("2026-12-03T09:00", 3600)], "Sin datos previos"],
    [
      "equal totals",
      [at("2026-12-03T09:00", 3600), at("2026-11-03T09:00", 3600)],
      "+0.0% vs anterior",
    ],
    [
      "less work than before",
      [at("2026-12-03T09:00", 3600), at("2026-11-03T09:00", 4800)],
      "-25.0% vs anterior",
    ],
    [
      "a fall that rounds to nothing, which keeps its sign",
      [at("2026-12-03T09:00", 9996), at("2026-11-03T09:00", 10000)],
      "-0.0% vs anterior",
    ],
  ])("the comparison with %s", (_what, sessions, text) => {
    openWith(sessions);
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it("a peak at 23:00 reads 23:00 - 24:00, with the top project and its time", () => {
    openWith([at("2026-12-03T23:05", 3000), at("2026-12-03T09:00", 600)]);
    expect(screen.getByText("23:00 - 24:00")).toBeInTheDocument();
    expect(screen.getByText("Deep Work (1h)")).toBeInTheDocument();
    expect(getByFullText("Tu mejor momento: 23:00")).toBeInTheDocument();
    expect(getByFullText("2 sesiones")).toBeInTheDocument();
    expect(getByFullText("Promedio: 30m por sesión")).toBeInTheDocument();
  });

  it("draws the charts in the theme's colours when the period has work", () => {
    document.documentElement.style.setProperty("--chart-1", "#112233");
    openWith([at("2026-12-03T09:00", 3600)]);
    const daily = card("Horas Trabajadas por Día");
    expect(
      within(daily).getByRole("img", { name: "Horas Trabajadas por Día" }),
    ).toBeInTheDocument();
    expect(daily.querySelector('stop[stop-color="#112233"]')).not.toBeNull();
    expect(screen.getByRole("img", { name: "Distribución por Proyecto" })).toBeInTheDocument();
    expect(within(screen.getByRole("list", { name: "Leyenda" })).getByText("100%")).toBeVisible();
    document.documentElement.style.removeProperty("--chart-1");
  });
});

describe("StatsView charts", () => {
  it("draws a bar for each day of the year with work, the first and last day labelled", async () => {
    const user = userEvent.setup();
    openWith([
      at("2026-01-01T09:00", 3600),
      at("2026-06-10T09:00", 1800),
      at("2026-12-15T09:00", 9000),
    ]);
    await user.click(screen.getByRole("button", { name: "Año" }));
    const chart = within(card("Horas Trabajadas por Día")).getByRole("img", {
      name: "Horas Trabajadas por Día",
    });
    const gradient = chart.querySelector("linearGradient")!.id;
    const bars = [...chart.querySelectorAll(".recharts-bar-rectangles path")];
    expect(bars).toHaveLength(3);
    for (const bar of bars) expect(bar).toHaveAttribute("fill", `url(#${gradient})`);
    // Taller for more hours: 1 h, 0.5 h and 2.5 h, from a common base.
    const tops = bars.map((bar) => Number(/^M[\d.]+,([\d.]+)/.exec(bar.getAttribute("d")!)![1]));
    expect(tops[2]).toBeLessThan(tops[0]);
    expect(tops[0]).toBeLessThan(tops[1]);
    const days = within(chart.querySelector<HTMLElement>(".recharts-xAxis")!);
    expect(days.getByText("1 Ene")).toBeInTheDocument();
    expect(days.getByText("31 Dic")).toBeInTheDocument();
    expect(days.getAllByText(/^\d+ [A-Z][a-z]{2}$/).length).toBeLessThan(40);
    expect(within(chart).getByText("0h")).toBeInTheDocument();
  });

  it("the daily chart's tooltip names the day and its hours", () => {
    openWith([at("2026-12-05T09:00", 9000)]);
    const chart = within(card("Horas Trabajadas por Día")).getByRole("img", {
      name: "Horas Trabajadas por Día",
    });
    // An 800 pixel chart: the days' bands start 40 pixels in and are 750 / 31 wide.
    const x = 40 + 4.5 * (750 / 31);
    fireEvent.mouseMove(chart.querySelector(".recharts-wrapper")!, { clientX: x, clientY: 100 });
    const tooltip = chart.querySelector<HTMLElement>(".recharts-tooltip-wrapper")!;
    expect(within(tooltip).getByText("5 Dic")).toBeInTheDocument();
    expect(tooltip).toHaveTextContent("Productividad: 2.5 horas");
  });

  it("centres the project ring in the plotting area the margins of all three charts leave", () => {
    openWith([at("2026-12-03T09:00", 3600)]);
    // A chart of 800 × 256 pixels here, less 10 at the top and right, 0 at
    // the bottom and -20 at the left: the ring's centre is at (385, 133).
    const sector = card("Distribución por Proyecto").querySelector(".recharts-sector");
    expect([sector?.getAttribute("cx"), sector?.getAttribute("cy")]).toEqual(["385", "133"]);
  });
});

describe("StatsView goals", () => {
  it.each<[string, number, string, boolean]>([
    ["exactly the goal", 4 * 3600, "4h / 4.0h (100%)", true],
    ["more than the goal", 5 * 3600, "5h / 4.0h (100%)", true],
    ["half of it", 2 * 3600, "2h / 4.0h (50%)", false],
  ])("today's work of %s", (_what, seconds, text, met) => {
    openWith([at("2026-12-15T06:00", seconds)]);
    const daily = card("Meta Diaria de Enfoque");
    expect(within(daily).getByText(text)).toBeInTheDocument();
    expect(within(daily).queryByText("¡Completada!") !== null).toBe(met);
  });

  it.each<[string, unknown]>([
    ["missing", undefined],
    ["0", 0],
    ["negative", -120],
    ["not a number", "mucho"],
    ["not finite", Number.NaN],
  ])("a daily goal that is %s reads 4.0h, and nothing is met without work", (_what, value) => {
    openWith([], { dailyGoalMin: value, weeklyGoalMin: value });
    expect(within(card("Meta Diaria de Enfoque")).getByText("0s / 4.0h (0%)")).toBeVisible();
    expect(within(card("Meta Semanal de Enfoque")).getByText("0s / 20.0h (0%)")).toBeVisible();
    expect(screen.queryByText("¡Completada!")).toBeNull();
  });

  it("the week runs from Monday and follows the weekly goal", () => {
    openWith([at("2026-12-14T09:00", 3 * 3600), at("2026-12-13T09:00", 3600)], {
      weeklyGoalMin: 300,
    });
    expect(within(card("Meta Semanal de Enfoque")).getByText("3h / 5.0h (60%)")).toBeVisible();
  });
});

describe("StatsView concentration panel", () => {
  const rated = (count: number) =>
    Array.from({ length: count }, (_, index) =>
      at(`2026-12-${String(10 + index).padStart(2, "0")}T09:00`, 1500, {
        focusRating: 4,
        distractions: index === 0 ? [{ at: "2026-12-10T09:10:00.000Z", category: "móvil" }] : [],
      }),
    );

  it("with four ratings shows their mean but no conclusions", () => {
    openWith(rated(4));
    expect(getByFullText("Valoraciones: 4 · Media: 4.0/5")).toBeInTheDocument();
    const bands = screen.getByRole("region", { name: "Valoración por franja" });
    expect(within(bands).getByText("Datos insuficientes")).toBeInTheDocument();
    expect(within(bands).queryByText(/^Mejor:/)).toBeNull();
    const groups = screen.getByRole("region", { name: "Por proyecto, tarea y día" });
    expect(within(groups).getAllByText("Insuficiente").length).toBeGreaterThan(0);
    expect(screen.getByText(/^Datos insuficientes: hacen falta/)).toBeInTheDocument();
    expect(screen.getByText("Datos insuficientes para interpretar la tendencia.")).toBeVisible();
    expect(screen.queryByText("La relación es descriptiva y no implica causalidad.")).toBeNull();
  });

  it("with the fifth shows the averages and drops the notices", () => {
    openWith(rated(5));
    const bands = screen.getByRole("region", { name: "Valoración por franja" });
    expect(within(bands).getByText("4.0/5 · 5")).toBeInTheDocument();
    expect(queryByFullText("Mejor: 06–11 h (4.0/5)")).not.toBeNull();
    expect(queryByFullText("Peor: 06–11 h (4.0/5)")).not.toBeNull();
    expect(screen.queryByText(/^Datos insuficientes/)).toBeNull();
    expect(screen.getByText("La relación es descriptiva y no implica causalidad.")).toBeVisible();
    const distractions = screen.getByRole("region", { name: "Distracciones" });
    expect(within(distractions).getByText("Móvil")).toBeInTheDocument();
    expect(
      within(screen.getByRole("region", { name: "Valoración según distracciones" })).getByText(
        "1 distracciones · 1 sesiones",
      ),
    ).toBeInTheDocument();
  });
});
