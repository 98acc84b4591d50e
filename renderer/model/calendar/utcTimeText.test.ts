import { describe, expect, it } from "vitest";
import { isUtcTextAtOrBefore, utcTextOf } from "./utcTimeText";

const latest = "9999-12-31T23:59:59.999Z";

describe("the UTC texts decided without parsing", () => {
  // A text passed over unparsed must name the instant its fields say, in
  // every engine: only texts with every field in range are decided.
  it.each([
    ["2026-12-15T08:25:00.000Z", true],
    ["0000-01-01T00:00:00.000Z", true],
    ["2024-02-29T12:00:00.000Z", true],
    ["2000-02-29T12:00:00.000Z", true],
    ["2025-02-29T12:00:00.000Z", false],
    ["1900-02-29T12:00:00.000Z", false],
    ["2026-02-30T12:00:00.000Z", false],
    ["2026-04-30T12:00:00.000Z", true],
    ["2026-04-31T12:00:00.000Z", false],
    ["2026-12-31T12:00:00.000Z", true],
    ["2026-00-10T12:00:00.000Z", false],
    ["2026-13-10T12:00:00.000Z", false],
    ["2026-12-00T12:00:00.000Z", false],
    ["2026-12-14T24:00:00.000Z", false],
    ["2026-12-14T23:60:00.000Z", false],
    ["2026-12-14T23:59:60.000Z", false],
    ["2026-12-14T23:59:59Z", false],
    ["2026-12-14T23:59:59.9999Z", false],
    ["2026-12-14T23:59:59.999z", false],
    ["2026-12-14T23:59:59.999+00:00", false],
    ["2026-12-14 23:59:59.999Z", false],
    ["+002026-12-14T23:59:59.999Z", false],
    ["2026-12-14T23:59:59.999Z ", false],
    [Date.UTC(2026, 11, 14), false],
    [null, false],
  ])("%j: %s", (text, decided) => {
    expect(isUtcTextAtOrBefore(text, latest)).toBe(decided);
    if (!decided || typeof text !== "string") return;
    const [year, month, day, hours, minutes, seconds, ms] = text.split(/\D/).map(Number);
    const instant = new Date(0);
    instant.setUTCFullYear(year, month - 1, day);
    instant.setUTCHours(hours, minutes, seconds, ms);
    expect(Date.parse(text)).toBe(instant.getTime());
  });

  it("compares a decided text with the bound by the instants they name", () => {
    const bound = utcTextOf(Date.UTC(2026, 11, 14, 23))!;
    expect(isUtcTextAtOrBefore("2026-12-14T23:00:00.000Z", bound)).toBe(true);
    expect(isUtcTextAtOrBefore("2026-12-14T22:59:59.999Z", bound)).toBe(true);
    expect(isUtcTextAtOrBefore("2026-12-14T23:00:00.001Z", bound)).toBe(false);
    expect(isUtcTextAtOrBefore("2025-12-31T23:59:59.999Z", bound)).toBe(true);
  });

  it("gives no bound for an instant the shape cannot write", () => {
    expect(utcTextOf(Number.NaN)).toBeNull();
    expect(utcTextOf(Date.UTC(10_000, 0, 1))).toBeNull();
    expect(utcTextOf(Date.UTC(-1, 0, 1))).toBeNull();
    expect(utcTextOf(Date.UTC(2026, 11, 14, 23))).toBe("2026-12-14T23:00:00.000Z");
  });
});
