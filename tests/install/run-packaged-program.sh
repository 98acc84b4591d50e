#!/usr/bin/env bash
# Starts the program of an unpacked package on the private desktop that
# with-desktop.sh made (its temporary HOME included) and checks what an
# installed program must do: its main window shows, its document appears in
# the HOME's XDG data folder, and nothing at all appears in the unpacked
# tree, beside the program or anywhere else.
#   run-packaged-program.sh <unpacked package root>
set -euo pipefail
root=$(realpath "$1")
program="$root/usr/bin/quillmet"
log=$(mktemp /tmp/quillmet-packaged.XXXXXX)
# The data folder a user's desktop gives: most set no XDG folders, so the
# program must find them from HOME alone.
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
data_file="$HOME/.local/share/app.quillmet.Quillmet/data/quillmet.json"

find "$root" | sort >"$log.before"
"$program" >"$log" 2>&1 &
pid=$!
stop() {
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
    rm -f "$log" "$log.before" "$log.after"
}
trap stop EXIT

failed=0
fail() {
    echo "packaged program: $*" >&2
    failed=1
}
# wait_for <seconds> <command...>: true once the command succeeds, false
# when the time is up or the program has ended.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        if ((SECONDS > deadline)) || ! kill -0 "$pid" 2>/dev/null; then
            return 1
        fi
        sleep 0.2
    done
}

if ! wait_for 60 xdotool search --all --onlyvisible --pid "$pid" --name '^Quillmet$'; then
    fail "no visible window titled Quillmet within 60 s"
elif ! wait_for 30 test -s "$data_file"; then
    fail "no data file at ${data_file#"$HOME"/} within 30 s; the HOME holds:"
    (cd "$HOME" && find . -path ./.cache -prune -o -print | sort) >&2
fi

find "$root" | sort >"$log.after"
if ! diff -u "$log.before" "$log.after" >&2; then
    fail "the program wrote into its own unpacked tree (+ lines above)"
fi
if [ "$failed" -ne 0 ]; then
    echo "its output:" >&2
    cat "$log" >&2
    exit 1
fi
echo "packaged program: window shown, data kept in the HOME"
