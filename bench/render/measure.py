#!/usr/bin/python3
"""CPU and memory of the page's look: the theme fixture page (the real
stylesheet, sidebar, animated background and panels) in a WebKitGTK view, the
engine the program embeds, with the program's software-GL policy, for each
theme with the window focused, unfocused and hidden; and the same page in a
Chromium app window, focused, as the baseline. Run it inside a desktop
(tests/support/with-desktop.sh); render.sh does both.
"""
import argparse
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import gi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from processes import TICKS, cpu_ticks, tree  # noqa: E402

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

THEMES = [("aurora", "dark"), ("lumivale-aero", "light"), ("oled", "dark")]


def pss_mib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            continue
    return total / 1024


def serve(folder):
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    handler.log_message = lambda *args: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/index.html"


def pump(seconds):
    """Runs the GTK loop for a while, idle between events like the program."""
    GLib.timeout_add(int(seconds * 1000), lambda: (Gtk.main_quit(), False)[1])
    Gtk.main()


def measure_tree(root, seconds, keep_running):
    pids = tree(root)
    start, begin = cpu_ticks(pids), time.monotonic()
    keep_running(seconds)
    pids = tree(root)
    cores = (cpu_ticks(pids) - start) / TICKS / (time.monotonic() - begin)
    return cores, pss_mib(pids)


def set_badge(view, shown):
    display = "" if shown else "none"
    view.call_async_javascript_function(
        f"document.querySelector('[data-case=goal-badge]').style.display = '{display}';",
        -1, None, None, None, None, None,
    )


def webkit_rows(url, seconds, warmup, stepped):
    Gtk.Settings.get_default().set_property("gtk-enable-animations", True)
    window = Gtk.Window(title="Quillmet render bench")
    window.set_default_size(1100, 720)
    other = Gtk.Window(title="other window")
    content = WebKit2.UserContentManager()
    if stepped:
        # What the program tells its page where GL is software: the page then
        # moves its decorative animations in a few steps a second.
        content.add_script(WebKit2.UserScript.new(
            "window.__QUILLMET_SOFTWARE_RENDERING__ = true;",
            WebKit2.UserContentInjectedFrames.TOP_FRAME,
            WebKit2.UserScriptInjectionTime.START, None, None))
    engine = "WebKitGTK (never, stepped)" if stepped else "WebKitGTK (never, free)"
    view = WebKit2.WebView(user_content_manager=content)
    # The program's choice where GL is software, as under Xvfb.
    view.get_settings().set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.NEVER)
    window.add(view)
    window.show_all()
    view.load_uri(url)
    pump(3)
    rows = []
    for theme, mode in THEMES:
        view.call_async_javascript_function(
            f"window.quillmetThemeFixture.show('{theme}', '{mode}');", -1, None, None, None, None, None
        )
        focus = lambda: (window.show(), window.present(), view.grab_focus(), other.hide())  # noqa: E731
        states = [
            ("focused", focus),
            # The fixture shows the reached-goal badge, which the timer view
            # shows only once the day's goal is met; most of the day it is not.
            ("focused, no goal badge", lambda: (set_badge(view, False), focus())),
            ("unfocused", lambda: (set_badge(view, True), other.show_all(), other.present())),
            ("hidden", lambda: (other.hide(), window.hide())),
        ]
        for state, enter in states:
            enter()
            pump(warmup)
            cores, memory = measure_tree(os.getpid(), seconds, pump)
            rows.append((engine, theme, state, cores, memory))
        window.show()
        window.present()
    window.destroy()
    other.destroy()
    return rows


def chromium_rows(url, seconds, warmup):
    rows = []
    for theme, mode in THEMES:
        profile = tempfile.mkdtemp(prefix="quillmet-bench-chromium-")
        process = subprocess.Popen(
            [
                "/usr/bin/chromium",
                f"--app={url}?theme={theme}&mode={mode}",
                "--window-size=1100,720",
                f"--user-data-dir={profile}",
                "--no-first-run",
                "--no-sandbox",
                "--disable-background-networking",
                "--disable-component-update",
                "--disable-sync",
            ],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        try:
            time.sleep(warmup + 3)
            cores, memory = measure_tree(process.pid, seconds, time.sleep)
            rows.append(("Chromium --app", theme, "focused", cores, memory))
        finally:
            process.terminate()
            process.wait(timeout=10)
            shutil.rmtree(profile, ignore_errors=True)
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page", help="folder of the built theme fixture")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--warmup", type=float, default=5)
    parser.add_argument("--themes", help="comma-separated themes to measure (default: all)")
    parser.add_argument("--no-chromium", action="store_true", help="skip the Chromium baseline")
    options = parser.parse_args()
    if options.themes:
        wanted = options.themes.split(",")
        THEMES[:] = [entry for entry in THEMES if entry[0] in wanted]
    server, url = serve(options.page)
    # The page as the program shows it where GL is software (stepped), and
    # with its motion left free, for comparison.
    rows = webkit_rows(url, options.seconds, options.warmup, stepped=True)
    rows += webkit_rows(url, options.seconds, options.warmup, stepped=False)
    if shutil.which("chromium") and not options.no_chromium:
        rows += chromium_rows(url, options.seconds, options.warmup)
    server.shutdown()
    print(f"{'engine':<26} {'theme':<14} {'window':<23} {'CPU (cores)':>11} {'PSS (MiB)':>10}")
    for engine, theme, state, cores, memory in rows:
        print(f"{engine:<26} {theme:<14} {state:<23} {cores:>11.3f} {memory:>10.0f}")


if __name__ == "__main__":
    main()
