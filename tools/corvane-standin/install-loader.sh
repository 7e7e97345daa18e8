#!/usr/bin/env bash
# Writes DIR/loader.exe, which starts the Corvane stand-in for the installation in DIR; the
# server's "start" with the loader runs DIR\loader.exe with DIR as working folder.
# usage: install-loader.sh DIR STANDIN_BINARY [STANDIN_OPTION...]
set -euo pipefail
if [ $# -lt 2 ] || [ ! -d "$1" ] || [ ! -x "$2" ]; then
    echo "usage: $0 DIR STANDIN_BINARY [STANDIN_OPTION...]" >&2
    exit 2
fi
dir=$(cd "$1" && pwd)
binary=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2

# One word for sh, whatever the text holds.
quote() {
    printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}

command="$(quote "$binary") $(quote "$dir")"
for option in "$@"; do
    command+=" $(quote "$option")"
done
loader=$(<"$(dirname "$0")/loader.sh.in")
loader=${loader//@CORVANE_DIR@/"$(quote "$dir")"}
loader=${loader//@STANDIN_COMMAND@/"$command"}
printf '%s\n' "$loader" > "$dir/loader.exe"
chmod +x "$dir/loader.exe"
