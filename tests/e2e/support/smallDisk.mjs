// A disk of 1 MiB for the tests of a full disk: a tmpfs mounted on a folder
// for the length of a test body, unmounted however the body ends.
import { execFileSync } from "node:child_process";

/**
 * Runs `body()` with a 1 MiB tmpfs mounted on `folder` (which must exist),
 * and unmounts it afterwards. A mount still held then (a process of the run
 * not ended yet) is detached, so no test leaves it behind.
 */
export async function onSmallDisk(folder, body) {
  execFileSync("mount", [
    "-t",
    "tmpfs",
    "-o",
    "size=1m,mode=0700",
    "quillmet-e2e",
    folder,
  ]);
  try {
    return await body();
  } finally {
    try {
      execFileSync("umount", [folder]);
    } catch {
      execFileSync("umount", ["-l", folder]);
    }
  }
}
