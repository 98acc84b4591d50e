#!/usr/bin/env bash
# Runs a command inside a private desktop: its own Xvfb display, a window
# manager (openbox, or the one QUILLMET_WINDOW_MANAGER names), and a
# private session bus, with HOME and the XDG folders in a temporary folder.
# Everything started here is ended by process id when the command returns.
set -euo pipefail

work=$(mktemp -d /tmp/quillmet-desktop.XXXXXX)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        # Only while it is still this shell's child: the id of one that
        # ended early may belong to someone else's process by now.
        if [ "$(ps -o ppid= -p "${pids[i]}" 2>/dev/null | tr -d ' ')" = "$$" ]; then
            kill "${pids[i]}" 2>/dev/null || true
            wait "${pids[i]}" 2>/dev/null || true
        else
            # Said aloud: tests that needed it (a window manager, say) fail
            # in ways that do not point here.
            local status=0
            wait "${pids[i]}" 2>/dev/null || status=$?
            echo "desktop process ${pids[i]} had ended before the tests did (status $status)" >&2
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME/gtk-3.0" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Animations off for the whole run: WebKit reports reduced motion to the page.
printf '[Settings]\ngtk-enable-animations=false\n' > "$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
export NO_AT_BRIDGE=1 GDK_BACKEND=x11 LANG=C.UTF-8 LC_ALL=C.UTF-8
# An X11 session, whatever session the tests were started from.
export XDG_SESSION_TYPE=x11
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

source "$(dirname "$0")/display.sh"
start_display_and_window_manager "$work"

# The bus activates nothing (see session-bus.conf): every peer a test needs,
# it starts itself, and nothing outlives the run.
here=$(cd "$(dirname "$0")" && pwd)
dbus-run-session --config-file="$here/session-bus.conf" -- "$@"
