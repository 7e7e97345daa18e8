#!/usr/bin/env bash
# Builds the Windows package from a mingw build: corvane-http-<version>-windows.zip, one folder
# holding corvane-http.exe, http.ini, README-Windows.txt and the web root web\. Run it after
# `cmake --build --preset mingw`:
#
#   packaging/windows/make-package.sh [BUILD_DIR [OUTPUT_DIR]]
#
# BUILD_DIR is build/mingw unless given, OUTPUT_DIR is BUILD_DIR; the last line printed is the
# zip's path.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build/mingw}
out=${2:-$build}

exe=$build/corvane-http.exe
if [ ! -f "$exe" ]; then
    echo "make-package.sh: no $exe; build the mingw preset first" >&2
    exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -z "$version" ]; then
    echo "make-package.sh: no project version in $build/CMakeCache.txt" >&2
    exit 1
fi
mkdir -p "$out"
zip=$(cd "$out" && pwd)/corvane-http-$version-windows.zip

# Without its symbols the program is half the size; its resources stay.
stripped=$(mktemp)
trap 'rm -f "$stripped"' EXIT
x86_64-w64-mingw32-strip -o "$stripped" "$exe"

python3 - "$zip" "corvane-http-$version-windows" "$exe" "$stripped" "$top" <<'EOF'
import os
import sys
import time
import zipfile

zip_path, folder, exe, stripped_exe, top = sys.argv[1:]


def crlf(path):
    # Notepad before Windows 10 shows a file with bare LF line ends as one line.
    with open(path, 'rb') as f:
        return f.read().replace(b'\r\n', b'\n').replace(b'\n', b'\r\n')


def stamp(path):
    # SOURCE_DATE_EPOCH makes the zip the same bytes on every build of the same sources.
    seconds = int(os.environ.get('SOURCE_DATE_EPOCH', os.stat(path).st_mtime))
    return time.gmtime(max(seconds, 315532800))[:6]  # zip dates start in 1980


def add(archive, name, path, data=None):
    info = zipfile.ZipInfo(folder + '/' + name, stamp(path))
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    if data is None:
        with open(path, 'rb') as f:
            data = f.read()
    archive.writestr(info, data)


web = os.path.join(top, 'web')
partial = zip_path + '.partial'
with zipfile.ZipFile(partial, 'w') as archive:
    with open(stripped_exe, 'rb') as f:
        add(archive, 'corvane-http.exe', exe, f.read())
    add(archive, 'http.ini', os.path.join(top, 'packaging', 'http.ini'),
        crlf(os.path.join(top, 'packaging', 'http.ini')))
    readme = os.path.join(top, 'packaging', 'windows', 'README-Windows.txt')
    add(archive, 'README-Windows.txt', readme, crlf(readme))
    for root, folders, files in os.walk(web):
        folders.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            add(archive, 'web/' + os.path.relpath(path, web).replace(os.sep, '/'), path)
# A zip half written by an interrupted run never takes the finished one's name.
os.replace(partial, zip_path)
EOF
echo "$zip"
