#!/bin/sh
# Runs the command under a virtual X server when one can be started; otherwise without a
# display, and a test that needs one then skips.
if command -v xvfb-run >/dev/null 2>&1 && xvfb-run -a true >/dev/null 2>&1; then
  exec xvfb-run -a "$@"
fi
unset DISPLAY
exec "$@"
