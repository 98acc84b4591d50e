import { describe, expect, it } from "vitest";

describe("test environment", () => {
  it("runs in the Madrid time zone so daylight-saving days are real", () => {
    expect(new Date(2026, 2, 29, 12).getTimezoneOffset()).toBe(-120);
  });
});
