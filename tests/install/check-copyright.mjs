#!/usr/bin/env node
// Checks that a copyright file (the package's) names every third-party part
// whose code ends up in the program, each under the licence it comes with:
// - the page's runtime packages (renderer/package-lock.json, those that carry
//   code: packages of type declarations alone leave nothing in the program),
//   with the licence each declares;
// - what the page's build tools put into the page (base styles, loader);
// - the header-only and inline C++ parts that the program's sources include.
// Every header the sources include must be known here, as compiled in or as
// declarations of a shared library, so that a new library cannot slip by.
// Every short licence name a paragraph uses must have its text (or a pointer
// to it) in a paragraph of its own.
//   check-copyright.mjs <copyright file> [<source folder>]
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const [copyrightPath, sourceArgument] = process.argv.slice(2);
if (!copyrightPath) {
  console.error(
    "usage: check-copyright.mjs <copyright file> [<source folder>]",
  );
  process.exit(2);
}
const source =
  sourceArgument ?? join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const failures = [];
const fail = (text) => failures.push(text);

// The file's paragraphs: fields by name, continuation lines joined.
function paragraphs(text) {
  return text
    .split(/\n\s*\n/)
    .map((block) => {
      const fields = {};
      let last = null;
      for (const line of block.split("\n")) {
        if (/^\s/.test(line) && last) fields[last] += "\n" + line.trim();
        else {
          const match = /^([A-Za-z-]+):\s*(.*)$/.exec(line);
          if (match) fields[(last = match[1])] = match[2];
        }
      }
      return fields;
    })
    .filter((fields) => Object.keys(fields).length > 0);
}

const all = paragraphs(readFileSync(copyrightPath, "utf8"));
const filesParagraphs = all.filter((fields) => fields.Files !== undefined);
const licenceTexts = new Set(
  all
    .filter(
      (fields) => fields.Files === undefined && fields.License !== undefined,
    )
    .map((fields) => fields.License.split("\n")[0].trim()),
);
const licenceOf = (pattern) => {
  const found = filesParagraphs.find((fields) =>
    fields.Files.split(/\s+/).includes(pattern),
  );
  return found ? found.License.split("\n")[0].trim() : null;
};

// Every licence a paragraph names has its text.
for (const fields of filesParagraphs) {
  const names = fields.License.split("\n")[0].split(/\s+(?:and|or)\s+/);
  for (const name of names) {
    if (name !== "Quillmet" && !licenceTexts.has(name)) {
      fail(
        `the licence ${name} (of ${fields.Files.split(/\s+/)[0]}) has no text of its own`,
      );
    }
  }
}

// npm's licence expressions in the copyright format's names.
const debianLicence = (expression) =>
  expression
    .split(/\s+(AND|OR)\s+/)
    .map((part) =>
      part === "AND"
        ? "and"
        : part === "OR"
          ? "or"
          : part === "MIT"
            ? "Expat"
            : part,
    )
    .join(" ");

function carriesCode(folder) {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    if (entry.name === "node_modules") continue;
    const path = join(folder, entry.name);
    if (entry.isDirectory() ? carriesCode(path) : /\.[mc]?js$/.test(entry.name))
      return true;
  }
  return false;
}

const renderer = join(source, "renderer");
const lock = JSON.parse(
  readFileSync(join(renderer, "package-lock.json"), "utf8"),
);
for (const [path, entry] of Object.entries(lock.packages)) {
  if (path === "" || entry.dev) continue;
  const folder = join(renderer, path);
  try {
    statSync(folder);
  } catch {
    fail(`${path} is not installed: run npm ci in renderer/ first`);
    continue;
  }
  if (!carriesCode(folder)) continue;
  const pattern = `renderer/${path}/*`;
  const named = licenceOf(pattern);
  if (named === null) fail(`${pattern} is not listed`);
  else if (named !== debianLicence(entry.license ?? "")) {
    fail(`${pattern} is listed under ${named}, but declares ${entry.license}`);
  }
}

// Parts of the build tools that the built page carries.
for (const pattern of [
  "renderer/node_modules/tailwindcss/*",
  "renderer/node_modules/vite/*",
  "renderer/node_modules/rolldown/*",
]) {
  if (licenceOf(pattern) === null)
    fail(`${pattern} (its code is in the built page) is not listed`);
}

// The headers of the program's sources.
const compiledIn = [
  ["nlohmann/", "/usr/include/nlohmann/*"],
  ["simdjson.h", "/usr/include/simdjson.h"],
  ["unicode/", "/usr/include/unicode/*"],
];
// Shared libraries of their own packages, of which only declarations (and
// macros) are compiled in, and the C library's headers.
const declarationsOnly = [
  "gtk/",
  "gdk/",
  "gdk-pixbuf/",
  "glib.h",
  "glib-unix.h",
  "glib/",
  "gio/",
  "webkit2/",
  "jsc/",
  "libsoup/",
  "libdbusmenu-glib/",
  "keybinder.h",
  "X11/",
  "epoxy/",
  "brotli/",
  "zlib.h",
  "libdeflate.h",
];
const cLibrary =
  /^(sys\/|linux\/|bits\/|arpa\/|netinet\/)|^(unistd|fcntl|errno|signal|sched|dirent|pwd|grp|malloc|poll|spawn|time|limits|stdio|stdlib|string|strings|locale|langinfo|dlfcn|pthread)\.h$/;

function sources(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.(cpp|hpp|h)$/.test(entry.name) ? [path] : [];
  });
}

const included = new Map();
for (const file of [
  ...sources(join(source, "src")),
  ...sources(join(source, "config")),
]) {
  for (const match of readFileSync(file, "utf8").matchAll(
    /^#\s*include\s*<([^>]+)>/gm,
  )) {
    if (!included.has(match[1])) included.set(match[1], relative(source, file));
  }
}
for (const [header, file] of included) {
  // The C++ standard library: no extension, no folder.
  if (!header.includes(".") && !header.includes("/")) continue;
  if (cLibrary.test(header)) continue;
  if (declarationsOnly.some((prefix) => header.startsWith(prefix))) continue;
  const part = compiledIn.find(([prefix]) => header.startsWith(prefix));
  if (!part) {
    fail(
      `<${header}> (${file}) is of no known library: say here whether its code is compiled in`,
    );
  } else if (licenceOf(part[1]) === null) {
    fail(
      `${part[1]} (its code is compiled in through <${header}>, ${file}) is not listed`,
    );
  }
}

if (failures.length) {
  for (const text of failures) console.error(`copyright: ${text}`);
  process.exit(1);
}
console.log(`copyright names every third-party part: ${copyrightPath}`);
