#!/usr/bin/env bash
# The virtual display the window tests run on, as a CTest fixture:
#   virtual_display.sh start FILE   writes the display to use into FILE: the one the run
#                                   already has (DISPLAY set, as under xvfb-run), else a
#                                   new Xvfb started here, its process id in FILE.pid
#   virtual_display.sh stop FILE    ends the Xvfb that start began, and removes FILE
#   virtual_display.sh run FILE PROGRAM [ARGS...]
#                                   runs PROGRAM with DISPLAY from FILE, unless DISPLAY
#                                   is set already or FILE names no live display
set -euo pipefail
action=$1 file=$2
shift 2
case $action in
  start)
    rm -f "$file" "$file.pid" "$file.number"
    if [ -n "${DISPLAY:-}" ]; then
      printf '%s\n' "$DISPLAY" >"$file"
      exit 0
    fi
    if ! command -v Xvfb >/dev/null; then
      echo "virtual_display: no Xvfb (scripts/setup test installs it); the window tests skip" >&2
      exit 0
    fi
    # -displayfd: Xvfb picks a free display number and writes it once it listens. Its
    # output goes nowhere, so that the test that starts it can end while it runs.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$file.number" </dev/null >/dev/null 2>&1 &
    echo $! >"$file.pid"
    for _ in $(seq 100); do
      if [ -s "$file.number" ]; then
        printf ':%s\n' "$(tr -d '\n' <"$file.number")" >"$file"
        exit 0
      fi
      kill -0 "$(cat "$file.pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "virtual_display: Xvfb did not start" >&2
    kill "$(cat "$file.pid")" 2>/dev/null || true
    rm -f "$file.pid"
    exit 1
    ;;
  stop)
    if [ -s "$file.pid" ]; then kill "$(cat "$file.pid")" 2>/dev/null || true; fi
    rm -f "$file" "$file.pid" "$file.number"
    ;;
  run)
    if [ -z "${DISPLAY:-}" ] && [ -s "$file" ]; then
      # A display this fixture started counts only while its Xvfb runs.
      if [ ! -s "$file.pid" ] || kill -0 "$(cat "$file.pid")" 2>/dev/null; then
        DISPLAY=$(cat "$file")
        export DISPLAY
      fi
    fi
    exec "$@"
    ;;
  *)
    echo "usage: virtual_display.sh start|stop|run FILE [PROGRAM ARGS...]" >&2
    exit 2
    ;;
esac
