#!/usr/bin/env bash
# Installs what is missing, builds natively (Debug, sanitizers, warnings as errors), with
# ThreadSanitizer, for fuzzing and for Windows (mingw-w64); runs every test natively and again
# under ThreadSanitizer, each fuzz target briefly, and the Windows tests under Wine; and ends with
# a table of its phases, their times and test counts, and one line "N passed, N failed, N skipped".
# A test tool that cannot be installed costs only the suites that need it: they count as failed,
# with the reason, and everything else still runs.
#   usage: ./test.sh [--quick]
#   --quick: only the native build and its tests without the browser (a developer's inner loop)
set -uo pipefail
cd "$(dirname "$0")"
top=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

quick=""
for argument in "$@"; do
    case $argument in
        --quick) quick=yes ;;
        --help)
            echo "usage: $0 [--quick]   (--quick: the native build and its tests only, no browser tests)"
            exit 0
            ;;
        *)
            echo "usage: $0 [--quick]" >&2
            exit 2
            ;;
    esac
done

# Each phase says when it starts and, on a line of its own, how long it took; the summary lists
# them all. A phase that ran tests keeps its counts for that table.
phase_names=()
phase_seconds=()
phase_passed=()
phase_failed=()
phase_skipped=()
phase_name=""
phase_start=0
begin_phase() {
    phase_name=$1
    phase_start=$SECONDS
    echo "== $1${2:+: $2}"
}
# end_phase [RESULT [PASSED FAILED SKIPPED]]
end_phase() {
    local elapsed=$((SECONDS - phase_start))
    phase_names+=("$phase_name")
    phase_seconds+=("$elapsed")
    phase_passed+=("${2:-}")
    phase_failed+=("${3:-}")
    phase_skipped+=("${4:-}")
    echo "== $phase_name ($elapsed s)${1:+: $1}"
}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

# The Debian packages of each suite; "build" is needed by all of them.
declare -A packages=(
    [build]="g++ cmake ninja-build git googletest libgtest-dev libssl-dev openssl systemd nlohmann-json3-dev prometheus"
    [windows]="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 xvfb xauth python3 imagemagick wixl msitools osslsigncode"
    [oracle]="python3"
    [browser]="chromium nodejs imagemagick"
    [fuzz]="clang libclang-rt-14-dev"
)
# A node from elsewhere (NodeSource) brings its own npm and refuses Debian's.
command -v npm >/dev/null || packages[browser]+=" npm"
groups=(build windows oracle browser fuzz)
[ -z "$quick" ] || groups=(build oracle)

declare -A unavailable=()  # suite: why it cannot run
missing_of() {
    local package
    for package in ${packages[$1]}; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
    done
}
updated=""
install_group() {
    local group=$1 missing log
    missing=$(missing_of "$group" | tr '\n' ' ')
    [ -n "${missing// /}" ] || return 0
    begin_phase "packages for $group" "installing $missing"
    log=$(mktemp)
    if [ -z "$updated" ]; then
        $sudo apt-get update -q >"$log" 2>&1 || true
        updated=yes
    fi
    # Recommended packages would add some 300 to what a fresh machine installs (fonts, printing,
    # media, a second LLVM), and no test needs one that the lists above do not name.
    # shellcheck disable=SC2086
    if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing \
        >"$log" 2>&1; then
        unavailable[$group]="apt-get could not install $missing: $(grep -E '^E:' "$log" | tail -n 1)"
        tail -n 5 "$log" >&2
        end_phase "failed"
    else
        local count size
        count=$(grep -oE '[0-9]+ newly installed' "$log" | tail -n 1)
        size=$(grep -oE 'After this operation, [0-9.,]+ [kMG]B' "$log" | tail -n 1 | sed 's/.*, //')
        end_phase "${count:-nothing new}${size:+, $size}"
    fi
    rm -f "$log"
}
for group in "${groups[@]}"; do
    install_group "$group"
done

passed=0
failed=0
skipped=0
print_phases() {
    local i
    printf '%-32s %8s %7s %7s %7s\n' phase time passed failed skipped
    for i in "${!phase_names[@]}"; do
        printf '%-32s %8s %7s %7s %7s\n' "${phase_names[$i]}" "${phase_seconds[$i]:+${phase_seconds[$i]} s}" \
            "${phase_passed[$i]}" "${phase_failed[$i]}" "${phase_skipped[$i]}"
    done
    printf '%-32s %8s %7s %7s %7s\n' total "$SECONDS s" "$passed" "$failed" "$skipped"
}
summary() {
    local suite
    for suite in "${!unavailable[@]}"; do
        echo "not run: $suite tests: ${unavailable[$suite]}"
        failed=$((failed + 1))
        phase_names+=("$suite tests, not run")
        phase_seconds+=("")
        phase_passed+=(0)
        phase_failed+=(1)
        phase_skipped+=(0)
    done
    echo
    print_phases
    [ -z "$quick" ] ||
        echo "quick run: the native build and tests only; no ThreadSanitizer, fuzzing, Windows (Wine) or browser tests"
    echo "$passed passed, $failed failed, $skipped skipped"
    [ "$failed" -eq 0 ]
    exit
}
if [ -n "${unavailable[build]:-}" ]; then
    echo "nothing can be built: ${unavailable[build]}" >&2
    summary
fi

# The browser tests' playwright-core and axe-core, as package-lock.json pins them; again when the
# lock is newer than what npm last installed.
if [ -z "$quick" ] && [ -z "${unavailable[browser]:-}" ] && { [ ! -d tests/browser/node_modules ] ||
    [ tests/browser/package-lock.json -nt tests/browser/node_modules/.package-lock.json ]; }; then
    begin_phase "browser tests' npm packages" "npm ci in tests/browser"
    if ! npm_log=$(npm ci --prefix tests/browser --no-audit --no-fund --loglevel=error 2>&1); then
        unavailable[browser]="npm ci failed: $(grep -E '^npm (error|ERR!)' <<<"$npm_log" |
            grep -v 'complete log' | head -n 3 | tr '\n' ' ')"
        rm -rf tests/browser/node_modules
        end_phase "failed"
    else
        end_phase
    fi
fi

# build_phase NAME PRESET [CONFIGURE OPTION...]: a failed build counts as one failed test.
build_phase() {
    local name=$1 preset=$2
    shift 2
    begin_phase "$name"
    if ! { cmake --preset "$preset" "$@" >/dev/null && cmake --build --preset "$preset"; }; then
        echo "the $name failed" >&2
        failed=$((failed + 1))
        end_phase "failed" 0 1 0
        return 1
    fi
    end_phase
}

build_phase "native build" native || summary

retry=""
exclude=""
run_tests() {
    local name=$1 dir=$2 log
    shift 2  # what is left runs ctest
    log=$(mktemp)
    begin_phase "$name tests"
    "$@" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 ${retry:+--repeat "$retry"} \
        ${exclude:+-E "$exclude"} 2>&1 | tee "$log"
    local result
    result=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -z "$result" ]; then
        echo "$name: no test summary" >&2
        failed=$((failed + 1))
        end_phase "no test summary" 0 1 0
    else
        local failures total skips
        failures=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$result")
        total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$result")
        # ctest counts a skipped test among the passed ones and lists it under "did not run".
        skips=$(grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$log")
        passed=$((passed + total - failures - skips))
        failed=$((failed + failures))
        skipped=$((skipped + skips))
        end_phase "$((total - failures - skips)) passed, $failures failed, $skips skipped" \
            $((total - failures - skips)) "$failures" "$skips"
    fi
    rm -f "$log"
}

native_suite() {
    local exclude=""
    [ -z "$quick" ] && [ -z "${unavailable[browser]:-}" ] || exclude='^browser_'
    exclude=$exclude run_tests native build/native
}

# The native tests again, built with ThreadSanitizer (no retry, so that a race shows); the script
# switches address randomisation off where the kernel's is wider than ThreadSanitizer can map.
tsan_suite() {
    build_phase "ThreadSanitizer build" tsan || return
    local exclude=""
    [ -z "${unavailable[browser]:-}" ] || exclude='^browser_'
    exclude=$exclude run_tests ThreadSanitizer build/tsan tests/support/with-tsan-layout.sh
}

# Each libFuzzer target for FUZZ_SECONDS (20 by default); a target counts as one test, failed
# when it found something. The fuzz build is its own phase, since the runner builds silently.
fuzz_suite() {
    local seconds=${FUZZ_SECONDS:-20} log clean findings
    build_phase "fuzz build" fuzz || return
    begin_phase "fuzzing" "$seconds s a target"
    log=$(mktemp)
    tests/fuzz/run.sh "$seconds" 2>&1 | tee "$log"
    clean=$(grep -cE '^fuzz [a-z_]+: .*no finding$' "$log")
    findings=$(grep -cE '^fuzz [a-z_]+: FINDING' "$log")
    [ $((clean + findings)) -gt 0 ] || findings=1  # the fuzz build failed
    passed=$((passed + clean))
    failed=$((failed + findings))
    end_phase "$clean without finding, $findings with" "$clean" "$findings" 0
    rm -f "$log"
}

windows_suite() {
    build_phase "Windows build" mingw \
        -DCORVANE_NATIVE_INTEGRATION_TESTS="$top/build/native/tests/integration/integration_tests" || return
    # One Wine prefix inside the build folder and one wine server for the whole run.
    export WINEPREFIX="$top/build/mingw/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
    export CORVANE_WINEPREFIX="$WINEPREFIX"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        begin_phase "Wine prefix" "preparing $WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1
        # wineboot returns before the prefix has settled: services it is still setting up come and
        # go under the first tests that talk to the service manager.
        wineserver -w
        end_phase
    fi
    wineserver -p
    trap 'wineserver -k 2>/dev/null' EXIT
    # The window tests make real windows, which Wine shows only on a display. A Wine process now
    # and then dies at start on a busy machine before the test runs at all; such a case gets one
    # more go.
    retry=until-pass:2 run_tests "Windows (Wine)" build/mingw xvfb-run -a tests/support/with-wine-desktop.sh
}

native_suite
if [ -z "$quick" ]; then
    tsan_suite
    [ -n "${unavailable[fuzz]:-}" ] || fuzz_suite
    [ -n "${unavailable[windows]:-}" ] || windows_suite
fi
summary
