# Sourced by the X window tests: a private work folder and Xvfb display
# (x_start), openbox on it (x_window_manager), the engine's window by its
# process and caption (x_find_window), all cleaned up on exit. The engine's
# process id goes in engine_pid so that the clean-up can end it.
work=$(mktemp -d)
engine_pid=""
x_pids=()
x_cleanup() {
  [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null || true
  for ((i = ${#x_pids[@]} - 1; i >= 0; i--)); do kill "${x_pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap x_cleanup EXIT
# A lock folder of its own: other runs of the same game may run at the same time.
export XDG_RUNTIME_DIR="$work"
# Save files go to a documents folder of the run, never to the real one.
export XDG_DOCUMENTS_DIR="$work/Documents"
# The player's settings too.
export XDG_CONFIG_HOME="$work/config"

# x_start [WxH]: Xvfb picks a free display and writes its number to fd 3
# once it takes connections (up to 30 s on a busy machine).
x_start() {
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp >/dev/null 2>&1 &
  x_pids+=($!)
  for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  unset SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  # Under a real X display SDL loads the X and D-Bus client libraries, which
  # keep a few blocks to the end; the engine's own memory is checked by the
  # runs under the dummy driver.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

# x_window_manager: openbox, up once it names itself on the root window
# (up to 30 s: on a busy machine it takes its time). An openbox that ended
# before it was up is started again, twice at most.
x_window_manager() {
  local pid tries
  for tries in 1 2 3; do
    HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pid=$!
    x_pids+=("$pid")
    for _ in $(seq 300); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "openbox did not start"
  cat "$work/openbox.log"
  exit 1
}

# x_focus: the window in `window` gets the keyboard focus (the window
# manager is asked to activate it); fails after 10 s.
x_focus() {
  for _ in $(seq 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && return 0
    xdotool windowactivate "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null || true
    sleep 0.1
  done
  echo "the window $window did not get the keyboard focus (it is on $(xdotool getwindowfocus 2>&1))"
  exit 1
}

# x_key KEY...: presses and releases the keys through the XTEST extension,
# as a keyboard would, into the window in `window` (given the focus first).
# Never `xdotool key --window`: xdotool then chooses XTEST or a sent event
# for each press and each release by where the focus is at that moment. A
# window that goes away on a press (Alt+F4, a menu's end item) then gets
# its releases as sent events, which the X server does not count: it keeps
# the keys held, and openbox's passive grab of Alt+F4, which lasts until F4
# is released, keeps the whole keyboard for the rest of the session. The
# next game's window then takes no key at all.
x_key() {
  x_focus
  xdotool key "$@"
}

# x_find_window PID CAPTION [--onlyvisible]: sets `window` to the process's
# window once it has the caption (a prefix); fails after 10 s.
x_find_window() {
  local pid=$1 caption=$2 name
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search ${3:-} --pid "$pid" 2>/dev/null | head -n1 || true)
    if [ -n "$window" ]; then
      name=$(xdotool getwindowname "$window" 2>/dev/null || true)
      [ "${name#"$caption"}" != "$name" ] && return 0
    fi
    sleep 0.1
  done
  echo "no window with the caption \"$caption\" (last: \"${name:-}\")"
  exit 1
}
