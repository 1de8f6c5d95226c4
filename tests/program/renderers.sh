#!/usr/bin/env bash
# The window's renderers against the offscreen surface, on a virtual display:
# runs tests/renderers/renderer_pixels.cpp's program.
set -u
program=$1
command -v Xvfb >/dev/null || { echo "Xvfb missing"; exit 77; }
source "$(dirname "$0")/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb || { echo "Xvfb did not start"; exit 1; }
SDL_AUDIODRIVER=dummy "$program"
