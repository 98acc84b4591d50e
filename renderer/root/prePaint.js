// Runs inline in the head of index.html, before the stylesheet applies and
// before the module script exists, so it cannot import the theme table: it
// keeps its own copy of the theme ids (a test holds it equal to themeIds).
// The three changes to the document element come last, so any failure on the
// way (no storage, text that is not JSON, a value without readable fields)
// leaves the page in its initial state: class "dark", no theme, visible.
(function () {
  try {
    var themeIds = ["aurora", "lumivale-aero", "oled"];
    var stored = window.localStorage.getItem("quillmet.appearance");
    var prefs = JSON.parse(stored === null ? "{}" : stored);
    var colorTheme = prefs.colorTheme;
    var themeId = themeIds.indexOf(colorTheme) >= 0 ? colorTheme : "aurora";
    var mode;
    if (themeId === "oled") {
      mode = "dark";
    } else if (prefs.theme === "light" || prefs.theme === "dark") {
      mode = prefs.theme;
    } else {
      mode = window.matchMedia("(prefers-color-scheme: dark)").matches ? "dark" : "light";
    }
    var root = document.documentElement;
    root.setAttribute("data-color-theme", themeId);
    root.className = mode;
    root.style.visibility = "hidden";
  } catch (ignored) {
    // Nothing to report: the page simply starts in its initial appearance.
  }
})();
