# Sourced by the scripts that give tests a private desktop: starts Xvfb on a
# free display and openbox on it, waits until both answer, exports DISPLAY
# and appends both process ids to the caller's `pids` array, so that the
# caller's clean-up ends them. Logs go to the folder given as $1.
start_display_and_window_manager() {
    local work=$1
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    for _ in $(seq 200); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    export DISPLAY=":$(cat "$work/display")"

    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
}
