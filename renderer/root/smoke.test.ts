import { describe, expect, it } from "vitest";

describe("test environment", () => {
  // The npm script runs the suite in Madrid and in Santiago de Chile, whose
  // clock changes at midnight; either way daylight-saving days are real.
  it("runs in a zone whose clock changes during the year", () => {
    const winter = new Date(2026, 0, 15, 12).getTimezoneOffset();
    const summer = new Date(2026, 6, 15, 12).getTimezoneOffset();
    expect(winter).not.toBe(summer);
  });
});
