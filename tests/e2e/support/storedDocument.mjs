// The document as the program's next start reads it from a data folder: the
// data file, with the running timer's latest state from the small timer file
// beside it laid over it while that file names exactly this data file's
// content (its size and the CRC-32 of its bytes).
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { crc32 } from "node:zlib";

function readBytes(path) {
  return existsSync(path) ? readFileSync(path) : null;
}

/** The stored document of `dataFolder`, or null when it has no data file. */
export function readStoredDocument(dataFolder) {
  const bytes = readBytes(join(dataFolder, "quillmet.json"));
  if (bytes === null) return null;
  const document = JSON.parse(bytes.toString("utf8"));
  const timerBytes = readBytes(join(dataFolder, "quillmet.timer.json"));
  if (timerBytes === null) return document;
  let timer;
  try {
    timer = JSON.parse(timerBytes.toString("utf8"));
  } catch {
    return document; // a torn timer file counts for nothing, as in the program
  }
  const named = timer?.dataFile;
  if (named?.size === bytes.length && named?.crc32 === crc32(bytes)) {
    document.activeTimer = timer.activeTimer;
  }
  return document;
}
