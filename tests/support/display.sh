# Sourced by the scripts that give tests a private desktop: starts Xvfb on a
# free display and a window manager on it (openbox, unless
# QUILLMET_WINDOW_MANAGER names xfwm4), waits until both answer, exports DISPLAY
# and appends both process ids to the caller's `pids` array, so that the
# caller's clean-up ends them. Logs go to the folder given as $1. Fails,
# saying which did not come up and with its log, when either is not there
# within the deadline: tests run without a window manager fail later in
# ways that no longer point here.
start_display_and_window_manager() {
    local work=$1
    # Another desktop coming up or going down beside this one (a second test
    # run, a benchmark) can leave the number Xvfb chose unusable a moment
    # later: its server then ends, and openbox finds no display. Such a
    # start is ended and made again, on a number chosen afresh.
    local attempt
    for attempt in 1 2 3; do
        local status=0
        start_display_once "$work" || status=$?
        case $status in
            0) return 0 ;;
            # Nothing ended, it only took too long: starting again would not help.
            2) return 1 ;;
        esac
        ((attempt < 3)) || break
        echo "starting the private desktop again (attempt $((attempt + 1)))" >&2
    done
    return 1
}

# One start of Xvfb and openbox. On failure it ends what it started, takes
# their ids back out of `pids`, and returns (after the reason on stderr) 1
# when a process ended early, 2 when the deadline passed.
start_display_once() {
    local work=$1
    local first=${#pids[@]}
    local status=0
    start_display_processes "$work" || status=$?
    if ((status == 0)); then
        return 0
    fi
    local pid
    for pid in "${pids[@]:first}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    pids=("${pids[@]:0:first}")
    return "$status"
}

start_display_processes() {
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
        if ! kill -0 "${pids[-1]}" 2>/dev/null; then
            echo "Xvfb ended before it took connections:" >&2
            tail -n 20 "$work/xvfb.log" >&2
            return 1
        fi
        if ((SECONDS > deadline)); then
            echo "Xvfb did not start:" >&2
            tail -n 20 "$work/xvfb.log" >&2
            return 2
        fi
        sleep 0.05
    done
    mv "$work/display.new" "$work/display"
    export DISPLAY=":$(cat "$work/display")"

    local xvfb=${pids[-1]}
    start_window_manager "$work" || return $?
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        if ((SECONDS > deadline)) || ! kill -0 "${pids[-1]}" 2>/dev/null; then
            echo "$window_manager did not start on $DISPLAY:" >&2
            tail -n 20 "$work/$window_manager.log" >&2
            kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb had ended:" >&2; tail -n 20 "$work/xvfb.log" >&2; }
            ((SECONDS > deadline)) && return 2
            return 1
        fi
        sleep 0.05
    done
}

# The window manager named by QUILLMET_WINDOW_MANAGER: openbox, which lets
# every window take the focus, or xfwm4 with its prevention of focus stealing
# on, for the tests of which window comes to the front. xfwm4 reads its
# settings only from its settings daemon, so it gets a bus and a daemon of its
# own (the tests' bus activates nothing), with the setting in that daemon's
# configuration folder.
start_window_manager() {
    local work=$1
    window_manager=${QUILLMET_WINDOW_MANAGER:-openbox}
    case $window_manager in
        openbox)
            openbox --sm-disable >"$work/openbox.log" 2>&1 &
            ;;
        xfwm4)
            local settings="$work/xfwm4-config/xfce4/xfconf/xfce-perchannel-xml"
            mkdir -p "$settings"
            cat >"$settings/xfwm4.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfwm4" version="1.0">
  <property name="general" type="empty">
    <property name="prevent_focus_stealing" type="bool" value="true"/>
  </property>
</channel>
XML
            rm -f "$work/xfwm4-bus"
            dbus-daemon --session --nofork --print-address=3 3>"$work/xfwm4-bus" 2>"$work/xfwm4-bus.log" &
            pids+=($!)
            wait_for_helper "the window manager's bus" "$work/xfwm4-bus.log" \
                test -s "$work/xfwm4-bus" || return $?
            local bus
            bus=$(head -n 1 "$work/xfwm4-bus")
            DBUS_SESSION_BUS_ADDRESS=$bus XDG_CONFIG_HOME="$work/xfwm4-config" \
                /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd >"$work/xfconfd.log" 2>&1 &
            pids+=($!)
            wait_for_helper "the window manager's settings daemon" "$work/xfconfd.log" \
                settings_say_true "$bus" || return $?
            DBUS_SESSION_BUS_ADDRESS=$bus SESSION_MANAGER='' \
                xfwm4 --compositor=off >"$work/xfwm4.log" 2>&1 &
            ;;
        *)
            echo "unknown window manager: $window_manager" >&2
            return 2
            ;;
    esac
    pids+=($!)
}

# Waits until the command given after the name and log succeeds, while the
# helper started last still runs and the caller's deadline has not passed;
# answers as start_display_once does (1: it ended, 2: too long).
wait_for_helper() {
    local name=$1 log=$2
    shift 2
    until "$@"; do
        if ! kill -0 "${pids[-1]}" 2>/dev/null; then
            echo "$name did not start:" >&2
            tail -n 20 "$log" >&2
            return 1
        fi
        ((SECONDS > deadline)) && return 2
        sleep 0.05
    done
}

settings_say_true() {
    DBUS_SESSION_BUS_ADDRESS=$1 xfconf-query -c xfwm4 -p /general/prevent_focus_stealing 2>/dev/null |
        grep -q true
}
