// Reads CSV text into records of fields. A double quote switches between
// inside and outside quotes and is not kept; inside quotes two double quotes
// give one, and separators and line breaks belong to the value, so every
// file the program writes reads back whole. Outside quotes a line feed (with
// a carriage return before it) ends the record and white space around the
// value is dropped; inside quotes every character is kept as written.

const byteOrderMark = "\uFEFF";

export interface CsvRecord {
  fields: string[];
  /** No character but white space, outside quotes: a blank line. */
  blank: boolean;
}

interface FieldBuilder {
  text: string;
  /** Where the first quoted piece starts and the last one ends; -1 when none. */
  quotedFrom: number;
  quotedTo: number;
}

function newField(): FieldBuilder {
  return { text: "", quotedFrom: -1, quotedTo: -1 };
}

function isSpace(character: string): boolean {
  return /\s/.test(character);
}

/** The value without the white space that lies outside its quoted pieces. */
function finishField(field: FieldBuilder): string {
  const { text, quotedFrom, quotedTo } = field;
  const keepFrom = quotedFrom < 0 ? text.length : quotedFrom;
  const keepTo = quotedTo < 0 ? 0 : quotedTo;
  let start = 0;
  while (start < keepFrom && isSpace(text[start])) start += 1;
  let end = text.length;
  while (end > Math.max(start, keepTo) && isSpace(text[end - 1])) end -= 1;
  return text.slice(start, end);
}

/** The separator of a file: ";" when its first non-blank line holds one, else ",". */
export function detectSeparator(text: string): ";" | "," {
  const body = text.startsWith(byteOrderMark) ? text.slice(1) : text;
  const header = body.split("\n").find((line) => line.trim() !== "") ?? "";
  return header.includes(";") ? ";" : ",";
}

/** Every record of the text (one leading byte-order mark skipped), blank ones marked. */
export function readCsvRecords(text: string, separator: string): CsvRecord[] {
  const body = text.startsWith(byteOrderMark) ? text.slice(1) : text;
  const records: CsvRecord[] = [];
  let fields: string[] = [];
  let field = newField();
  let quoted = false;
  let blank = true;

  const endField = () => {
    fields.push(finishField(field));
    field = newField();
  };
  const endRecord = () => {
    endField();
    records.push({ fields, blank });
    fields = [];
    blank = true;
  };

  for (let index = 0; index < body.length; index += 1) {
    const character = body[index];
    if (quoted) {
      if (character !== '"') {
        field.text += character;
      } else if (body[index + 1] === '"') {
        field.text += '"';
        index += 1;
      } else {
        quoted = false;
        field.quotedTo = field.text.length;
      }
      continue;
    }
    if (character === '"') {
      quoted = true;
      blank = false;
      if (field.quotedFrom < 0) field.quotedFrom = field.text.length;
    } else if (character === separator) {
      blank = false;
      endField();
    } else if (character === "\n") {
      // A carriage return before it is white space outside quotes, so the trim drops it.
      endRecord();
    } else {
      if (!isSpace(character)) blank = false;
      field.text += character;
    }
  }
  // A quote left open at the end keeps what follows it.
  if (quoted) field.quotedTo = field.text.length;
  if (fields.length > 0 || field.text !== "" || !blank) endRecord();
  return records;
}

/** A value written with a leading apostrophe (so no spreadsheet runs it) loses that one apostrophe. */
export function unguardCell(text: string): string {
  return text.startsWith("'") ? text.slice(1) : text;
}
