#!/usr/bin/python3
"""The floor the program's page is measured against: a minimal WebKitGTK 4.1
window with the program's choice where GL is software (no accelerated
compositing), showing a clock and a ring of the timer's size that change as a
running timer's do, once a second, just after each whole second.

  floor_page.py clock SECONDS SETTLE
      CPU of its whole process tree (this process and WebKit's) over SECONDS
      of a running clock, after SETTLE seconds: "cores C page P" (P: the web
      process's main thread, ms a second)
  floor_page.py change ROUNDS
      the clock stopped; ROUNDS times a phase's end drawn (the digits, the
      ring and the button's label change at once): the web process's main
      thread busy over the second after it and the time from the change to
      the frame after it, medians: "busy B drawn D" (ms)

Run it inside a desktop (tests/support/with-desktop.sh).
"""
import os
import statistics
import sys
import time

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402
from processes import TICKS, cpu_ticks, tree  # noqa: E402

PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><style>
  body { margin: 0; background: #0f172a; color: #fff; font: 16px sans-serif; }
  .ring { position: absolute; left: 420px; top: 200px; width: 270px; height: 270px; }
  .clock { position: absolute; inset: 0; display: flex; align-items: center;
           justify-content: center; font: bold 60px monospace; }
  button { position: absolute; left: 515px; top: 500px; width: 80px; height: 80px; }
</style></head><body>
<div class="ring">
  <svg viewBox="0 0 280 280" width="270" height="270">
    <circle cx="140" cy="140" r="130" fill="none" stroke="#334155" stroke-width="8"/>
    <circle id="arc" cx="140" cy="140" r="130" fill="none" stroke="#8b5cf6" stroke-width="8"
            stroke-dasharray="816.8" stroke-dashoffset="0" transform="rotate(-90 140 140)"/>
  </svg>
  <div class="clock" id="clock">25:00</div>
</div>
<button id="button">Iniciar</button>
<script>
  const clock = document.getElementById("clock");
  const arc = document.getElementById("arc");
  const button = document.getElementById("button");
  let left = 1500;
  const show = () => {
    clock.textContent = String(Math.floor(left / 60)).padStart(2, "0") + ":" +
      String(left % 60).padStart(2, "0");
    arc.setAttribute("stroke-dashoffset", String(816.8 * (1 - left / 1500)));
  };
  let timer = null;
  window.runClock = () => {
    const started = performance.now();
    const next = () => {
      const elapsed = performance.now() - started;
      timer = setTimeout(() => { left -= 1; show(); next(); },
        1000 - (elapsed % 1000) + 5);
    };
    next();
  };
  window.endPhase = (index) => new Promise((resolve) => {
    const changed = performance.now();
    left = index % 2 ? 1500 : 300;
    show();
    button.textContent = index % 2 ? "Iniciar" : "Pausar";
    requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - changed), 0));
  });
</script></body></html>"""


def web_process():
    for pid in tree(os.getpid()):
        try:
            with open(f"/proc/{pid}/comm") as comm:
                if comm.read().startswith("WebKitWebProces"):
                    return pid
        except OSError:
            continue
    return None


def main_thread_ns(pid):
    with open(f"/proc/{pid}/task/{pid}/schedstat") as stat:
        return int(stat.read().split()[0])


def pump(seconds):
    GLib.timeout_add(int(seconds * 1000), lambda: (Gtk.main_quit(), False)[1])
    Gtk.main()


def run_script(view, body):
    """Runs a function body in the page, awaits its answer and pumps the loop meanwhile."""
    answer = {}

    def finished(_view, result):
        try:
            answer["value"] = view.call_async_javascript_function_finish(result).to_double()
        except GLib.Error:
            answer["value"] = float("nan")
        Gtk.main_quit()

    view.call_async_javascript_function(body, -1, None, None, None, None, finished)
    Gtk.main()
    return answer["value"]


def main(argv):
    mode = argv[1]
    window = Gtk.Window(title="floor page")
    window.set_default_size(1100, 720)
    view = WebKit2.WebView()
    view.get_settings().set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.NEVER)
    window.add(view)
    window.show_all()
    window.present()
    view.load_html(PAGE, "about:blank")
    while view.is_loading():
        Gtk.main_iteration()
    pump(1)
    web = web_process()
    if mode == "clock":
        seconds, settle = float(argv[2]), float(argv[3])
        run_script(view, "runClock(); return 0;")
        pump(settle)
        pids = tree(os.getpid())
        ticks, page, begin = cpu_ticks(pids), main_thread_ns(web), time.monotonic()
        pump(seconds)
        elapsed = time.monotonic() - begin
        cores = (cpu_ticks(tree(os.getpid())) - ticks) / TICKS / elapsed
        print(f"cores {cores:.4f} page {(main_thread_ns(web) - page) / 1e6 / elapsed:.2f}")
    elif mode == "change":
        busy, drawn = [], []
        for index in range(int(argv[2])):
            pump(0.5)
            before = main_thread_ns(web)
            drawn.append(run_script(view, f"return await endPhase({index});"))
            pump(1)
            busy.append((main_thread_ns(web) - before) / 1e6)
        print(f"busy {statistics.median(busy):.2f} drawn {statistics.median(drawn):.2f}")
    else:
        raise SystemExit(f"unknown mode {mode}")


if __name__ == "__main__":
    main(sys.argv)
