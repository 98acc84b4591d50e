import { describe, expect, it } from "vitest";
import { dateTextOf, readDateText, readTimeText, shiftedTime, spokenDate } from "./dateText";

describe("readDateText", () => {
  it.each([
    ["", { kind: "empty" }],
    ["   ", { kind: "empty" }],
    ["08/12/2026", { kind: "value", value: "2026-12-08" }],
    ["8/3/2025", { kind: "value", value: "2025-03-08" }],
    [" 8-3-2025 ", { kind: "value", value: "2025-03-08" }],
    ["8.3.2025", { kind: "value", value: "2025-03-08" }],
    ["29/02/2024", { kind: "value", value: "2024-02-29" }],
    ["29/02/2025", { kind: "invalid" }],
    ["31/04/2025", { kind: "invalid" }],
    ["00/01/2025", { kind: "invalid" }],
    ["12/13/2025", { kind: "invalid" }],
    ["8/3/25", { kind: "invalid" }],
    ["2025-03-08", { kind: "invalid" }],
    ["08/03", { kind: "invalid" }],
    ["ayer", { kind: "invalid" }],
  ])("%j reads as %j", (text, reading) => {
    expect(readDateText(text)).toEqual(reading);
  });

  it("writes back what it reads", () => {
    expect(dateTextOf("2026-12-08")).toBe("08/12/2026");
    expect(readDateText(dateTextOf("0999-01-31"))).toEqual({ kind: "value", value: "0999-01-31" });
    expect(dateTextOf("not a key")).toBe("");
  });
});

describe("readTimeText", () => {
  it.each([
    ["", { kind: "empty" }],
    ["09:30", { kind: "value", value: "09:30" }],
    ["9:30", { kind: "value", value: "09:30" }],
    ["9.30", { kind: "value", value: "09:30" }],
    ["9h30", { kind: "value", value: "09:30" }],
    ["0930", { kind: "value", value: "09:30" }],
    ["23:59", { kind: "value", value: "23:59" }],
    ["24:00", { kind: "invalid" }],
    ["9:60", { kind: "invalid" }],
    ["9:5", { kind: "invalid" }],
    ["9", { kind: "invalid" }],
    ["las nueve", { kind: "invalid" }],
  ])("%j reads as %j", (text, reading) => {
    expect(readTimeText(text)).toEqual(reading);
  });
});

describe("shiftedTime", () => {
  it.each([
    ["09:30", 1, "09:31"],
    ["09:59", 1, "10:00"],
    ["23:59", 1, "00:00"],
    ["00:00", -1, "23:59"],
    ["00:30", -60, "23:30"],
    ["", 1, "00:01"],
  ])("%j moved %i minutes is %j", (time, minutes, expected) => {
    expect(shiftedTime(time, minutes)).toBe(expected);
  });
});

describe("spokenDate", () => {
  it("names the weekday, the day, the month and the year in Spanish", () => {
    expect(spokenDate("2026-12-18")).toBe("viernes, 18 de diciembre de 2026");
    expect(spokenDate("")).toBe("");
  });
});
