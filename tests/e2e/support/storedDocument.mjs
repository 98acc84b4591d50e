// The document as the program's next start reads it from a data folder: the
// data file, with the running timer's latest state from the small timer file
// beside it laid over it while that file names exactly this data file.
import { existsSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";

function readText(path) {
  return existsSync(path) ? readFileSync(path, "utf8") : null;
}

// The timer file names its data file by four integers, the last of them
// nanoseconds beyond what a JavaScript number holds exactly: they are read
// as digits and set against the file's status read as big integers.
function namesDataFile(timerText, dataFile) {
  let status;
  try {
    status = statSync(dataFile, { bigint: true });
  } catch {
    return false;
  }
  const expected = {
    device: status.dev,
    inode: status.ino,
    size: status.size,
    modifiedNs: status.mtimeNs,
  };
  return Object.entries(expected).every(([name, value]) => {
    const found = new RegExp(`"${name}":(-?\\d+)[,}]`).exec(timerText);
    return found !== null && BigInt(found[1]) === value;
  });
}

/** The stored document of `dataFolder`, or null when it has no data file. */
export function readStoredDocument(dataFolder) {
  const dataFile = join(dataFolder, "quillmet.json");
  const text = readText(dataFile);
  if (text === null) return null;
  const document = JSON.parse(text);
  const timerText = readText(join(dataFolder, "quillmet.timer.json"));
  if (timerText !== null && namesDataFile(timerText, dataFile)) {
    try {
      document.activeTimer = JSON.parse(timerText).activeTimer;
    } catch {
      // a torn timer file counts for nothing, as in the program
    }
  }
  return document;
}
