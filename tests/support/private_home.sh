#!/usr/bin/env bash
# Runs a test program or script with HOME and the XDG folders in a private
# temporary folder of its own, removed afterwards, so that no test reads or
# writes the user's settings, saves, documents or lock files.
#
#   private_home.sh PROGRAM [ARGS...]
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/zuk-test-home.XXXXXXXX") || exit 1
child=""
# A timeout of ctest ends this script: the test goes with it.
on_signal() {
  [ -n "$child" ] && kill -TERM "$child" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$home"
  exit 143
}
trap on_signal TERM INT HUP
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache"
export XDG_DOCUMENTS_DIR="$home/Documents"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
"$@" &
child=$!
wait "$child"
status=$?
child=""
rm -rf "$home"
exit "$status"
