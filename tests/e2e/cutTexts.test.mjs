// Texts that do not fit, measured where they are laid out: in the engine,
// at the window's default size, at its smallest and maximized, in every
// view and settings tab, with names longer than the places made for them.
// A text that is cut must end in an ellipsis and be readable whole as its
// tooltip or accessible name: the labels and cells that hide what
// overflows, the selected entry of a drop-down and the
// placeholder of an empty field.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  clickButtonScript,
  dataFiles,
  desktopEnvironment,
  storedDocumentWith,
} from "./support/desktopTools.mjs";
import { pageReadyScript, startQuillmet } from "./support/quillmet.mjs";
import { searchWindows, xdotool } from "./support/screenWindows.mjs";
import { until } from "./support/waiting.mjs";

const longProject = "Tesis doctoral sobre sistemas distribuidos tolerantes";
const longPreset = "Pomodoro Clásico (25/5) para escritura larga";
const projects = [
  {
    id: "proj-long",
    name: longProject,
    color: "#8B5CF6",
    createdAt: "2026-01-01T00:00:00.000Z",
  },
];
const presets = [
  {
    id: "preset-long",
    name: longPreset,
    workMinutes: 25,
    shortBreakMinutes: 5,
    longBreakMinutes: 15,
    cyclesBeforeLongBreak: 4,
    createdAt: "2026-01-01T00:00:00.000Z",
  },
];
const tasks = [
  {
    id: "task-long",
    title: "Escribir el capítulo de resultados con todas sus tablas y figuras",
    projectId: "proj-long",
    estimatedPomodoros: 2,
    status: "en curso",
    createdAt: "2026-01-01T00:00:00.000Z",
    completedAt: null,
    order: 0,
  },
];

// Answers the cut texts of the page (of its open dialog, when there is one)
// that show no ellipsis or cannot be read whole: [{ what, text, why }].
const cutTextsScript = `
  const context = document.createElement("canvas").getContext("2d");
  const widthOf = (text, style) => {
    context.font = [style.fontStyle, style.fontWeight, style.fontSize, style.fontFamily].join(" ");
    return context.measureText(text).width;
  };
  // Whole in a tooltip or an accessible name, of the element or around it.
  const readable = (element, text) => {
    const wanted = text.replace(/\\s+/g, " ").trim();
    for (let at = element; at && at !== document.body; at = at.parentElement) {
      for (const name of ["title", "aria-label"]) {
        if ((at.getAttribute(name) ?? "").replace(/\\s+/g, " ").includes(wanted)) return true;
      }
    }
    return false;
  };
  const faults = [];
  const check = (what, element, text, style) => {
    if (style.textOverflow !== "ellipsis") faults.push({ what, text, why: "no ellipsis" });
    else if (!readable(element, text)) faults.push({ what, text, why: "not readable whole" });
  };
  const modals = document.querySelectorAll('[aria-modal="true"]');
  const root = modals.length > 0 ? modals[modals.length - 1] : document.body;
  for (const element of root.querySelectorAll("*")) {
    if (!element.checkVisibility({ visibilityProperty: true })) continue;
    // Text for assistive technology alone is clipped on purpose.
    if (element.closest(".sr-only")) continue;
    const style = getComputedStyle(element);
    const room = element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    if (element instanceof HTMLSelectElement) {
      const text = element.selectedOptions[0]?.text ?? "";
      if (widthOf(text, style) > room + 0.5) check("drop-down", element, text, style);
    } else if (element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement) {
      if (element.value || !element.placeholder || element instanceof HTMLTextAreaElement) continue;
      const placeholder = getComputedStyle(element, "::placeholder");
      if (widthOf(element.placeholder, placeholder) > room + 0.5)
        check("placeholder", element, element.placeholder, style);
    } else if (style.overflowX !== "visible") {
      const own = [...element.childNodes].some((node) => node.nodeType === 3 && node.data.trim());
      if (own && element.scrollWidth > element.clientWidth + 1)
        check("text", element, element.textContent, style);
    }
  }
  return faults;`;

async function faultsOn(app, what, prepare) {
  await until(what, () => app.script("main", prepare));
  // A view drawn a moment after its tab is chosen: asked until it is there.
  const faults = await until(`the cut texts of ${what}`, async () => {
    const found = await app.script("main", cutTextsScript);
    return Array.isArray(found) ? found : null;
  });
  return faults.map((fault) => ({ where: what, ...fault }));
}

const tab = (label) => `
  const button = [...document.querySelectorAll("aside button")].find(
    (candidate) => candidate.textContent.trim() === ${JSON.stringify(label)});
  if (!button) return false;
  button.click();
  return true;`;

const chosen = (name) => `
  for (const select of document.querySelectorAll("main select")) {
    const option = [...select.options].find((candidate) => candidate.text === ${JSON.stringify(name)});
    if (option) {
      select.value = option.value;
      select.dispatchEvent(new Event("change", { bubbles: true }));
    }
  }
  return true;`;

const pressTitled = (title) => `
  const button = [...document.querySelectorAll("button")].find(
    (candidate) => candidate.title === ${JSON.stringify(title)});
  if (!button) return false;
  button.click();
  return true;`;

const closeDialog = `
  const dialog = document.querySelector('[aria-modal="true"]');
  if (dialog) dialog.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  return !document.querySelector('[aria-modal="true"]');`;

async function screensFaults(app, size) {
  const faults = [];
  const look = async (what, prepare) =>
    faults.push(...(await faultsOn(app, `${what} (${size})`, prepare)));
  await look("the timer", tab("Temporizador"));
  await look("the timer with a long project and preset", chosen(longPreset));
  await app.script("main", chosen(longProject));
  await look("the projects' editor", pressTitled("Gestionar proyectos"));
  await until("the editor to close", () => app.script("main", closeDialog));
  await look("the presets' editor", pressTitled("Gestionar presets"));
  await until("the editor to close", () => app.script("main", closeDialog));
  await look("the tasks", tab("Tareas"));
  await look("the calendar", tab("Calendario"));
  await look("the session form", clickButtonScript("Añadir sesión"));
  await until("the form to close", () => app.script("main", closeDialog));
  await look("the statistics", tab("Estadísticas"));
  await until("the settings", () => app.script("main", tab("Ajustes")));
  const settingsTabs = await until("the settings tabs", () =>
    app.script(
      "main",
      `const tabs = [...document.querySelectorAll('[role="tab"]')].map((tab) => tab.getAttribute("aria-label") ?? tab.textContent.trim());
       return tabs.length > 0 && tabs;`,
    ),
  );
  for (const name of settingsTabs) {
    await look(
      `the settings tab ${name}`,
      `const tab = [...document.querySelectorAll('[role="tab"]')].find(
         (candidate) => (candidate.getAttribute("aria-label") ?? candidate.textContent.trim()) === ${JSON.stringify(name)});
       if (!tab) return false;
       tab.click();
       return tab.getAttribute("aria-selected") === "true";`,
    );
  }
  return faults;
}

test("every cut text ends in an ellipsis and reads whole, at the default size, the smallest and maximized", async () => {
  const app = await startQuillmet({
    files: dataFiles(storedDocumentWith({ projects, presets, tasks })),
  });
  try {
    await until("the main page to show", () =>
      app.script("main", pageReadyScript),
    );
    const faults = await screensFaults(app, "default size");
    const environment = desktopEnvironment(app.work);
    const window = searchWindows(environment, "^Quillmet$")[0];
    xdotool(environment, "windowsize", window, "940", "640");
    await until("the smallest size", async () => {
      const [width, height] = await app.script(
        "main",
        "return [window.innerWidth, window.innerHeight];",
      );
      return width <= 940 && height <= 640;
    });
    faults.push(...(await screensFaults(app, "smallest size")));
    await app.script("main", pressTitled("Maximizar"));
    await until("the window to be maximized", () =>
      app.script("main", "return window.innerWidth > 1100;"),
    );
    faults.push(...(await screensFaults(app, "maximized")));
    assert.deepEqual(faults, []);
  } finally {
    await app.stop();
  }
});
