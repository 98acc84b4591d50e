import { describe, expect, it } from "vitest";
import {
  checkProcessName,
  checkReminder,
  duplicateProcessText,
  duplicateReminderText,
  invalidProcessText,
  invalidReminderText,
  textList,
  withoutEntry,
} from "./avoidLists";

describe("adding a process name", () => {
  it.each([
    ["  discord.exe  ", "discord.exe"],
    ["discord", "discord"],
    ["my_app-2.bin", "my_app-2.bin"],
    ["a".repeat(80), "a".repeat(80)],
  ])("accepts %j as %j", (typed, entry) => {
    expect(checkProcessName(typed, [])).toEqual({ ok: true, entry });
  });

  it.each([
    ["C:\\Program Files\\Discord\\discord.exe"],
    ["mi app.exe"],
    ["a".repeat(81)],
    [""],
    ["   "],
    ["/usr/bin/firefox"],
    ["café.exe"],
  ])("refuses %j as no process name", (typed) => {
    expect(checkProcessName(typed, [])).toEqual({ ok: false, error: invalidProcessText });
  });

  it("refuses a name already listed in another letter case", () => {
    expect(checkProcessName(" Discord.EXE", ["discord.exe"])).toEqual({
      ok: false,
      error: duplicateProcessText,
    });
  });
});

describe("adding a website reminder", () => {
  it.each([
    ["  Redes sociales  ", "Redes sociales"],
    ["x".repeat(200), "x".repeat(200)],
    // Characters as a reader counts them: 200 emoji are 400 UTF-16 units.
    ["🙂".repeat(200), "🙂".repeat(200)],
  ])("accepts %j", (typed, entry) => {
    expect(checkReminder(typed, [])).toEqual({ ok: true, entry });
  });

  it.each([["x".repeat(201)], [""], ["    "], ["🙂".repeat(201)]])("refuses %j", (typed) => {
    expect(checkReminder(typed, [])).toEqual({ ok: false, error: invalidReminderText });
  });

  it("refuses a reminder already listed in another letter case", () => {
    expect(checkReminder("NOTICIAS", ["Noticias"])).toEqual({
      ok: false,
      error: duplicateReminderText,
    });
  });
});

describe("the stored lists", () => {
  it("removes only entries with exactly the same text", () => {
    expect(withoutEntry(["slack", "Slack", "slack", "zoom"], "slack")).toEqual(["Slack", "zoom"]);
  });

  it("reads anything but a list of texts as texts only", () => {
    expect(textList(["a", 3, null, "b"])).toEqual(["a", "b"]);
    expect(textList("discord.exe")).toEqual([]);
    expect(textList(undefined)).toEqual([]);
  });
});
