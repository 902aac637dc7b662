#!/usr/bin/env bash
# Runs a test program on the xcb platform against a private Xvfb server, so
# that it has a real X clipboard of its own and never touches the desktop's.
# Where no X server can be started the program runs on the offscreen platform
# and SORRELBY_NO_X_SERVER says why, for the program to skip its tests.
set -uo pipefail

if ! command -v xvfb-run >/dev/null 2>&1; then
  export QT_QPA_PLATFORM=offscreen SORRELBY_NO_X_SERVER="xvfb-run is not installed"
  exec "$@"
fi
if ! xvfb-run -a true >/dev/null 2>&1; then
  export QT_QPA_PLATFORM=offscreen SORRELBY_NO_X_SERVER="xvfb-run could not start an Xvfb server"
  exec "$@"
fi
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
