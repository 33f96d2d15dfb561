#!/bin/sh
# Sets everything up and runs the whole test suite. Tests that need a real window run
# on a private Xvfb server; pixel tests render offscreen through SDL.
set -e
cd "$(dirname "$0")/.."
sh scripts/build.sh
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
