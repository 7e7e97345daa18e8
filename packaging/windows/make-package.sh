#!/usr/bin/env bash
# Builds the Windows packages from a mingw build: the installer corvane-http-<version>-x64.msi
# (Program Files, the settings in ProgramData, the service, the Start menu, the firewall rule) and
# the zip corvane-http-<version>-windows.zip for unpacking by hand, which holds, without a folder
# around them, corvane-http.exe, http.ini, README-Windows.txt and the web root web\. Run it after
# `cmake --build --preset mingw`:
#
#   packaging/windows/make-package.sh [--sign-cert CERT --sign-key KEY [--sign-pass-file FILE]
#       [--timestamp URL]] [--version X.Y.Z] [BUILD_DIR [OUTPUT_DIR]]
#
# With --sign-cert and --sign-key (PEM or DER files of the operator's code-signing certificate,
# its chain after it, and its private key; --sign-pass-file names a file that holds the key's
# passphrase, which never appears on a command line), corvane-http.exe and the installer carry an
# Authenticode signature (osslsigncode), time-stamped by the server that --timestamp names.
# --version gives the installer another version than the build's (to try an upgrade). BUILD_DIR is
# build/mingw unless given, OUTPUT_DIR is BUILD_DIR; the last two lines printed are the paths of
# the zip and of the installer.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
here=$top/packaging/windows

usage() {
    echo "usage: $0 [--sign-cert CERT --sign-key KEY [--sign-pass-file FILE] [--timestamp URL]]" >&2
    echo "       [--version X.Y.Z] [BUILD_DIR [OUTPUT_DIR]]" >&2
    exit 2
}
sign_cert="" sign_key="" sign_pass="" timestamp="" version=""
positional=()
while [ $# -gt 0 ]; do
    case $1 in
        --sign-cert) sign_cert=${2:?}; shift 2 ;;
        --sign-key) sign_key=${2:?}; shift 2 ;;
        --sign-pass-file) sign_pass=${2:?}; shift 2 ;;
        --timestamp) timestamp=${2:?}; shift 2 ;;
        --version) version=${2:?}; shift 2 ;;
        --help) usage ;;
        -*) echo "make-package.sh: unknown option $1" >&2; usage ;;
        *) positional+=("$1"); shift ;;
    esac
done
if { [ -n "$sign_cert" ] && [ -z "$sign_key" ]; } || { [ -z "$sign_cert" ] && [ -n "$sign_key" ]; }; then
    echo "make-package.sh: --sign-cert and --sign-key go together" >&2
    exit 2
fi
build=${positional[0]:-$top/build/mingw}
out=${positional[1]:-$build}

exe=$build/corvane-http.exe
if [ ! -f "$exe" ]; then
    echo "make-package.sh: no $exe; build the mingw preset first" >&2
    exit 1
fi
build_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -z "$build_version" ]; then
    echo "make-package.sh: no project version in $build/CMakeCache.txt" >&2
    exit 1
fi
version=${version:-$build_version}
mkdir -p "$out"
out=$(cd "$out" && pwd)
zip=$out/corvane-http-$version-windows.zip
msi=$out/corvane-http-$version-x64.msi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# sign FILE: replaces FILE by its signed copy.
sign() {
    local options=(-certs "$sign_cert" -key "$sign_key" -h sha256 -n "Corvane web tools")
    [ -z "$sign_pass" ] || options+=(-readpass "$sign_pass")
    [ -z "$timestamp" ] || options+=(-ts "$timestamp")
    osslsigncode sign "${options[@]}" -in "$1" -out "$1.signed" >/dev/null
    mv "$1.signed" "$1"
}

# Without its symbols the program is half the size; its resources stay.
x86_64-w64-mingw32-strip -o "$stage/corvane-http.exe" "$exe"
[ -z "$sign_cert" ] || sign "$stage/corvane-http.exe"
cp -r "$top/web" "$stage/web"
cp "$top/src/host/resources/corvane-http.ico" "$stage/"
# Notepad before Windows 10 shows a file with bare LF line ends as one line.
for text in http.ini windows/README-Windows.txt; do
    sed 's/\r$//; s/$/\r/' "$top/packaging/$text" >"$stage/$(basename "$text")"
done

python3 - "$zip" "$stage" <<'PYTHON'
import os
import sys
import time
import zipfile

zip_path, stage = sys.argv[1:]


def stamp(path):
    # SOURCE_DATE_EPOCH makes the zip the same bytes on every build of the same sources.
    seconds = int(os.environ.get('SOURCE_DATE_EPOCH', os.stat(path).st_mtime))
    return time.gmtime(max(seconds, 315532800))[:6]  # zip dates start in 1980


partial = zip_path + '.partial'
with zipfile.ZipFile(partial, 'w') as archive:
    names = ['corvane-http.exe', 'http.ini', 'README-Windows.txt']
    for root, folders, files in os.walk(os.path.join(stage, 'web')):
        folders.sort()
        names += sorted(os.path.relpath(os.path.join(root, name), stage) for name in files)
    for name in names:
        path = os.path.join(stage, name)
        # The files themselves at the top: unpacked into a folder, they are the program's folder.
        info = zipfile.ZipInfo(name.replace(os.sep, '/'), stamp(path))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        with open(path, 'rb') as f:
            archive.writestr(info, f.read())
# A zip half written by an interrupted run never takes the finished one's name.
os.replace(partial, zip_path)
PYTHON

python3 "$here/make-msi.py" --stage "$stage" --version "$version" --output "$msi" >/dev/null
[ -z "$sign_cert" ] || sign "$msi"
echo "$zip"
echo "$msi"
