import { describe, expect, it } from "vitest";
import { dayLabelGap, dayLabelWidth, dayTicks } from "./dailyTicks";

const months = ["Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"];

/** The labels of `count` days from 1 January 2025, as the daily series writes them. */
function dayLabels(count: number): string[] {
  return Array.from({ length: count }, (_, offset) => {
    const date = new Date(2025, 0, 1 + offset);
    return `${date.getDate()} ${months[date.getMonth()]}`;
  });
}

describe("the daily chart's day labels", () => {
  it.each<[string, number, number]>([
    ["a year on a wide chart", 365, 1400],
    ["a year on a narrow chart", 365, 300],
    ["a leap year", 366, 950],
    ["the longest custom range", 367, 950],
    ["a month", 31, 950],
    ["a month on a narrow chart", 31, 250],
    ["a week", 7, 950],
    ["two days on a chart too narrow for both", 2, 60],
  ])("%s: the first and the last shown, none overlapping", (_what, count, width) => {
    const labels = dayLabels(count);
    const ticks = dayTicks(labels, width);
    expect(ticks[0].index).toBe(0);
    expect(ticks[ticks.length - 1].index).toBe(count - 1);
    for (let at = 1; at < ticks.length; at += 1) {
      const [left, right] = [ticks[at - 1], ticks[at]];
      expect(right.index).toBeGreaterThan(left.index);
      if (width >= 2 * dayLabelWidth("31 Ago") + dayLabelGap) {
        const leftEnd = left.x + dayLabelWidth(labels[left.index]) / 2;
        const rightStart = right.x - dayLabelWidth(labels[right.index]) / 2;
        expect(rightStart - leftEnd).toBeGreaterThanOrEqual(dayLabelGap);
      }
    }
    // Every label stays inside the plotting area when it fits at all.
    for (const tick of ticks) {
      const half = dayLabelWidth(labels[tick.index]) / 2;
      if (width >= 2 * half) {
        expect(tick.x - half).toBeGreaterThanOrEqual(0);
        expect(tick.x + half).toBeLessThanOrEqual(width);
      }
    }
  });

  it("labels every day when there is room, each under its own bar", () => {
    const ticks = dayTicks(dayLabels(7), 700);
    expect(ticks.map((tick) => tick.index)).toEqual([0, 1, 2, 3, 4, 5, 6]);
    expect(ticks[3].x).toBe(350);
  });

  it.each([365, 367])(
    "thins %i days to evenly spaced ones, not to the first and last alone",
    (count) => {
      const ticks = dayTicks(dayLabels(count), 950);
      expect(ticks.length).toBeGreaterThan(10);
      // Every step the same but the last, where a label may have given way to the last day.
      const strides = ticks.slice(1, -1).map((tick, at) => tick.index - ticks[at].index);
      expect(new Set(strides).size).toBe(1);
    },
  );

  it("shows the one day of a single day's chart, centred", () => {
    expect(dayTicks(["15 Dic"], 900)).toEqual([{ index: 0, x: 450 }]);
  });

  it("gives no labels to an empty series", () => {
    expect(dayTicks([], 900)).toEqual([]);
  });
});
