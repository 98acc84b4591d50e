import { describe, expect, it } from "vitest";
import { dataFolderNoteOf, sameDataFolderNote } from "./dataFolderNote";

describe("dataFolderNoteOf", () => {
  it.each([
    [{ mode: "installed" }, { mode: "installed" }],
    [
      { mode: "fallback", reason: "readOnly", copiedFrom: "/m/data/quillmet.json" },
      { mode: "fallback", reason: "readOnly", copiedFrom: "/m/data/quillmet.json" },
    ],
    [
      { mode: "portable", reason: "denied", copyError: "Disco lleno" },
      { mode: "portable", reason: "denied", copyError: "Disco lleno" },
    ],
    [
      { mode: "portable", reason: "readOnly", copyError: "E", unreadable: "/m/data/quillmet.json" },
      { mode: "portable", reason: "readOnly", copyError: "E", unreadable: "/m/data/quillmet.json" },
    ],
    // What it cannot read is dropped, member by member.
    [
      {
        mode: "fallback",
        reason: "lost",
        copiedFrom: 3,
        copyError: "",
        unreadable: 1,
        extra: true,
      },
      { mode: "fallback" },
    ],
    [{ mode: "elsewhere" }, null],
    [{ reason: "noRoom" }, null],
    [["portable"], null],
    ["portable", null],
    [null, null],
    [undefined, null],
  ])("reads %j as %j", (field, note) => {
    expect(dataFolderNoteOf(field)).toEqual(note);
  });

  it("compares notes member by member", () => {
    const note = dataFolderNoteOf({ mode: "fallback", reason: "denied" });
    expect(sameDataFolderNote(note, { mode: "fallback", reason: "denied" })).toBe(true);
    expect(sameDataFolderNote(note, { mode: "fallback", reason: "readOnly" })).toBe(false);
    expect(sameDataFolderNote(note, null)).toBe(false);
    expect(
      sameDataFolderNote(
        { mode: "portable", copyError: "E", unreadable: "/a" },
        { mode: "portable", copyError: "E", unreadable: "/b" },
      ),
    ).toBe(false);
    expect(sameDataFolderNote(null, null)).toBe(true);
  });
});
