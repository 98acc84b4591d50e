# Sourced by the scripts that give tests a private desktop: starts Xvfb on a
# free display and openbox on it, waits until both answer, exports DISPLAY
# and appends both process ids to the caller's `pids` array, so that the
# caller's clean-up ends them. Logs go to the folder given as $1. Fails,
# saying which did not come up and with its log, when either is not there
# within the deadline: tests run without a window manager fail later in
# ways that no longer point here.
start_display_and_window_manager() {
    local work=$1
    # Generous: on a loaded machine each takes seconds.
    local deadline=$((SECONDS + 60))
    # A folder used again (a program started a second time in the same
    # HOME) still holds the last server's number, and the redirection below
    # empties the file only once the new server's process runs: waiting on
    # the old number would start openbox on a display that is gone.
    rm -f "$work/display" "$work/display.new"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display.new" 2>"$work/xvfb.log" &
    pids+=($!)
    # Xvfb writes its number once it takes connections.
    until grep -q '^[0-9][0-9]*$' "$work/display.new" 2>/dev/null; do
        if ((SECONDS > deadline)); then
            echo "Xvfb did not start:" >&2
            tail -n 20 "$work/xvfb.log" >&2
            return 1
        fi
        sleep 0.05
    done
    mv "$work/display.new" "$work/display"
    export DISPLAY=":$(cat "$work/display")"

    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        if ((SECONDS > deadline)) || ! kill -0 "${pids[-1]}" 2>/dev/null; then
            echo "openbox did not start on $DISPLAY:" >&2
            tail -n 20 "$work/openbox.log" >&2
            return 1
        fi
        sleep 0.05
    done
}
