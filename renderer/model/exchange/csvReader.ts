// Reads CSV text into records of fields. A double quote switches between
// inside and outside quotes and is not kept; inside quotes two double quotes
// give one, and separators and line breaks belong to the value, so every
// file the program writes reads back whole. Outside quotes a line feed (with
// a carriage return before it) ends the record and white space around the
// value is dropped; inside quotes every character is kept as written. A
// quote still open at the end of the text means the file is damaged (one
// stray quote would swallow every later row into one value), so the reading
// reports the line where it opened and the caller refuses the whole file.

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

export interface CsvReading {
  records: CsvRecord[];
  /**
   * With a quote still open at the end, the line of the text (the first is
   * 1) where the quoted stretch that never ends began; null when every quote
   * is closed. One lost quote turns every later quote inside out, so the
   * quote open at the very end may be a later one: the line reported is the
   * first after which every line end fell inside quotes, which is where the
   * damage is.
   */
  openQuoteLine: number | null;
}

/** Every record of the text (one leading byte-order mark skipped), blank ones marked. */
export function readCsvRecords(text: string, separator: string): CsvReading {
  const body = text.startsWith(byteOrderMark) ? text.slice(1) : text;
  const records: CsvRecord[] = [];
  let fields: string[] = [];
  let field = newField();
  let quoted = false;
  let blank = true;
  let line = 1;
  /** The line where the open quote opened. */
  let quoteLine = 0;
  /** Where the present run of line ends inside quotes began; null when the last one lay outside. */
  let runStart: number | null = null;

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
        if (character === "\n") {
          runStart ??= quoteLine;
          line += 1;
        }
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
      quoteLine = line;
      blank = false;
      if (field.quotedFrom < 0) field.quotedFrom = field.text.length;
    } else if (character === separator) {
      blank = false;
      endField();
    } else if (character === "\n") {
      // A carriage return before it is white space outside quotes, so the trim drops it.
      endRecord();
      runStart = null;
      line += 1;
    } else {
      if (!isSpace(character)) blank = false;
      field.text += character;
    }
  }
  if (quoted) return { records: [], openQuoteLine: runStart ?? quoteLine };
  if (fields.length > 0 || field.text !== "" || !blank) endRecord();
  return { records, openQuoteLine: null };
}

/** A value written with a leading apostrophe (so no spreadsheet runs it) loses that one apostrophe. */
export function unguardCell(text: string): string {
  return text.startsWith("'") ? text.slice(1) : text;
}
