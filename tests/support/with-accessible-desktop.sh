#!/usr/bin/env bash
# Runs a command inside the end-to-end tests' private desktop with the
# accessibility bus that screen readers use (tests/e2e/support/desktop.sh
# with "accessibility"), so that the command's toolkit joins that bus and a
# listener of the command's own hears what it tells. The desktop ends, by its
# own clean-up, when this script closes its input.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/quillmet-accessible.XXXXXX)
coproc DESKTOP { exec "$here/../e2e/support/desktop.sh" "$work" accessibility; }
desktop_pid=$DESKTOP_PID
finish() {
    local status=$?
    eval "exec ${DESKTOP[1]}>&-" 2>/dev/null || true
    wait "$desktop_pid" 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT

while read -r line <&"${DESKTOP[0]}"; do
    case $line in
        DISPLAY=* | DBUS_SESSION_BUS_ADDRESS=*) export "${line?}" ;;
        ready) break ;;
    esac
done
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "the desktop did not start" >&2; exit 1; }

# The desktop keeps the accessibility bus's sockets in a folder of its own.
export HOME="$work/accessibility" XDG_RUNTIME_DIR="$work/accessibility"
export XDG_CACHE_HOME="$work/accessibility" XDG_CONFIG_HOME="$work/accessibility"
export GDK_BACKEND=x11 LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_SESSION_TYPE=x11
unset NO_AT_BRIDGE WAYLAND_DISPLAY
export QUILLMET_ACCESSIBILITY_BUS=1
"$@"
