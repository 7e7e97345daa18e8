#!/bin/sh
# Runs a command with Wine's desktop process already started, apart from the command's output.
# The desktop process starts with the first window a program makes and keeps that program's error
# output open until the Wine server ends, so ctest, which waits for a test's output to close,
# would wait for it. Needs a display (xvfb-run) and WINEPREFIX set.
wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
exec "$@"
