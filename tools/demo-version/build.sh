#!/bin/sh
# Builds demo/corvane.exe: a resource-only image that holds just the version record of
# version.rc. The result is committed, so only a change to version.rc needs this script.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../demo/corvane.exe}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

x86_64-w64-mingw32-windres --input-format=rc --output-format=coff \
    -o "$work/version.o" "$here/version.rc"
# A DLL image, so that nothing tries to run it; entry point 0 means none. Without a time stamp a
# rebuild gives the same bytes.
x86_64-w64-mingw32-gcc -shared -nostdlib -s \
    -Wl,--entry=0 -Wl,--no-insert-timestamp -Wl,--disable-auto-image-base -Wl,-T,"$here/resource-only.ld" \
    -o "$work/corvane.exe" "$work/version.o"
mkdir -p "$(dirname "$out")"
cp "$work/corvane.exe" "$out"
echo "wrote $out ($(wc -c <"$out") bytes)"
