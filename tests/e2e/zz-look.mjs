import { execFileSync } from "node:child_process";
import { dataFiles, desktopEnvironment, storedDocumentWith } from "/work/wt/i46/tests/e2e/support/desktopTools.mjs";
import { pageReadyScript, startQuillmet } from "/work/wt/i46/tests/e2e/support/quillmet.mjs";
import { until } from "/work/wt/i46/tests/e2e/support/waiting.mjs";
const theme = process.argv[2];
const app = await startQuillmet({ files: dataFiles(storedDocumentWith({ settings: { colorTheme: theme, theme: "dark" } })) });
try {
  const env = desktopEnvironment(app.work);
  await until("page", () => app.script("main", pageReadyScript));
  const shot = (name) => execFileSync("/usr/bin/python3", ["/work/wt/i46/tests/e2e/support/screen.py", "shot", `/tmp/i46probe/${theme}-${name}.png`], { env });
  await app.script("main", `[...document.querySelectorAll("button")].find(b => b.textContent.trim() === "Tareas").click(); return true;`);
  await new Promise((r) => setTimeout(r, 1500));
  shot("tasks");
  await app.script("main", `[...document.querySelectorAll("button")].find(b => b.textContent.trim() === "Ajustes").click(); return true;`);
  await new Promise((r) => setTimeout(r, 1500));
  await app.script("main", `const b=[...document.querySelectorAll("button")].find(b => b.textContent.trim() === "Datos & Respaldo"); if (!b) return false; b.click(); return true;`);
  await new Promise((r) => setTimeout(r, 1500));
  shot("data");
} finally { await app.stop(); }
