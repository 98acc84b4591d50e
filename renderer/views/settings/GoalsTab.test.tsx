import { fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { endSettings, startSettings, type SettingsPage } from "./settingsTestKit";

let page: SettingsPage | undefined;
afterEach(() => {
  endSettings(page);
  page = undefined;
});

const slider = (name: string) => screen.getByRole("slider", { name });
const daily = () => slider("Meta Diaria de Horas:");
const weekly = () => slider("Meta Semanal de Horas:");
const streak = () => slider("Mínimo de minutos diarios para contar racha:");

describe("the goals tab", () => {
  it("shows the goals in hours and minutes", async () => {
    page = await startSettings({ settings: { dailyGoalMin: 90, weeklyGoalMin: 3600 } });
    await page.openTab("Objetivos");
    expect(screen.getByText("1.5 horas (90 min)")).toBeInTheDocument();
    expect(screen.getByText("60.0 horas (3600 min)")).toBeInTheDocument();
    expect([daily(), weekly(), streak()].map((input) => input.getAttribute("step"))).toEqual([
      "30",
      "60",
      "5",
    ]);
  });

  it("reads an absent streak minimum as 25 and stores the key once moved", async () => {
    page = await startSettings();
    expect(page.storage.document().settings).not.toHaveProperty("streakMinMinutes");
    await page.openTab("Objetivos");
    expect(screen.getByText("25 minutos")).toBeInTheDocument();
    expect(streak()).toHaveValue("25");
    fireEvent.change(streak(), { target: { value: "40" } });
    await page.flush();
    expect(screen.getByText("40 minutos")).toBeInTheDocument();
    expect(page.storage.document().settings).toMatchObject({ streakMinMinutes: 40 });
    expect(
      screen.getByText(
        "Si hoy aún no alcanzas este mínimo, tu racha histórica no se romperá hasta que termine el día actual.",
      ),
    ).toBeInTheDocument();
  });

  it("saves every movement of a goal as a number", async () => {
    page = await startSettings();
    await page.openTab("Objetivos");
    fireEvent.change(daily(), { target: { value: "300" } });
    await page.flush();
    fireEvent.change(daily(), { target: { value: "330" } });
    await page.flush();
    fireEvent.change(weekly(), { target: { value: "1800" } });
    await page.flush();
    const saved = page.storage.saves().map((save) => save.settings) as Record<string, unknown>[];
    expect(saved.map(({ dailyGoalMin, weeklyGoalMin }) => [dailyGoalMin, weeklyGoalMin])).toEqual([
      [300, 1200],
      [330, 1200],
      [330, 1800],
    ]);
  });

  // The timer view and the statistics read such a goal at its default; this
  // tab must show the figure that is in use, not a 0 or negative one beside
  // a slider at its lowest.
  it.each([
    ["dailyGoalMin", "mucho", daily, "240", "4.0 horas (240 min)"],
    ["dailyGoalMin", 0, daily, "240", "4.0 horas (240 min)"],
    ["dailyGoalMin", -60, daily, "240", "4.0 horas (240 min)"],
    ["weeklyGoalMin", 0, weekly, "1200", "20.0 horas (1200 min)"],
    ["weeklyGoalMin", -60, weekly, "1200", "20.0 horas (1200 min)"],
    ["streakMinMinutes", -5, streak, "25", "25 minutos"],
  ])(
    "shows %s stored as %j at its default and stores nothing",
    async (key, stored, field, value, text) => {
      page = await startSettings({ settings: { [key]: stored } });
      await page.openTab("Objetivos");
      expect(screen.getByText(text)).toBeInTheDocument();
      expect(field()).toHaveValue(value);
      expect(page.storage.saves()).toEqual([]);
    },
  );
});
