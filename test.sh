#!/usr/bin/env bash
# Installs what is missing, builds natively (Debug, sanitizers, warnings as errors) and for
# Windows (mingw-w64), runs every test natively and the Windows tests under Wine, and ends with
# one line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")"
top=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

packages=(g++ cmake ninja-build git googletest libgtest-dev g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth python3
          chromium nodejs)
# A node from elsewhere (NodeSource) brings its own npm and refuses Debian's.
command -v npm >/dev/null || packages+=(npm)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q || exit 1
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}" || exit 1
fi

echo "== native build"
cmake --preset native >/dev/null || exit 1
cmake --build --preset native || exit 1

echo "== Windows build"
cmake --preset mingw -DCORVANE_NATIVE_INTEGRATION_TESTS="$top/build/native/tests/integration/integration_tests" \
    >/dev/null || exit 1
cmake --build --preset mingw || exit 1

# One Wine prefix inside the build folder and one wine server for the whole run.
export WINEPREFIX="$top/build/mingw/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
export CORVANE_WINEPREFIX="$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== preparing the Wine prefix"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
fi
wineserver -p
trap 'wineserver -k 2>/dev/null' EXIT

passed=0
failed=0
retry=""
run_tests() {
    local name=$1 dir=$2 log
    shift 2  # what is left runs ctest
    log=$(mktemp)
    echo "== $name tests"
    "$@" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 ${retry:+--repeat "$retry"} 2>&1 |
        tee "$log"
    local summary
    summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -z "$summary" ]; then
        echo "$name: no test summary" >&2
        failed=$((failed + 1))
    else
        local failures total
        failures=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
        total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")
        passed=$((passed + total - failures))
        failed=$((failed + failures))
    fi
    rm -f "$log"
}

# The browser test's playwright-core, as package-lock.json pins it.
if [ ! -d tests/browser/node_modules ]; then
    echo "== installing the browser test's packages"
    npm ci --prefix tests/browser --no-audit --no-fund --loglevel=error >/dev/null || exit 1
fi
run_tests native build/native
# The window tests make real windows, which Wine shows only on a display. A Wine process now and
# then dies at start on a busy machine before the test runs at all; such a case gets one more go.
retry=until-pass:2 run_tests "Windows (Wine)" build/mingw xvfb-run -a tests/support/with-wine-desktop.sh

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
