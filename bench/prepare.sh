#!/usr/bin/env bash
# What the benchmark scripts share: installing the Debian packages they need when they are missing,
# and building the release preset (bench/ included, which needs Google Benchmark). The scripts
# source it; run alone, it installs what every benchmark needs and builds the release preset, after
# which build/release/bench/corvane_bench and the other benchmark programs are there.
#   bench_install PACKAGE...   installs those of the packages that are not installed (as root, or
#                              with sudo); the servers they bring are not started
#   bench_build_release [TARGET...]   installs what the release build needs and builds it (or the
#                              targets), quietly unless it fails
#   bench_free_ports N         N free loopback ports, each a different one
#   bench_count_calls "PID..." COMMAND...   the system calls per request of the processes while the
#                              command (a load client that prints requests= and errors=) runs

# The packages of a release build with its benchmarks: OpenSSL for the server and the load client,
# nlohmann-json for the API, Google Benchmark for corvane_bench and mime_bench, GMime 3 for
# mime_bench's comparison.
bench_build_packages=(g++ cmake ninja-build pkg-config libssl-dev nlohmann-json3-dev libbenchmark-dev libgmime-3.0-dev)
# What the scripts run besides the build: the other servers and clients, and the tools they measure with.
bench_tool_packages=(python3 curl procps openssl nginx-light apache2-utils lighttpd strace valgrind)

bench_install() {
    local package missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "installing ${missing[*]}" >&2
    # A server package would start its service on port 80 (and on the CPUs being measured): the
    # benchmarks start their own instances. policy-rc.d is Debian's way to say so for one install.
    local policy=/usr/sbin/policy-rc.d own_policy=""
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null && $sudo chmod 755 "$policy" && own_policy=yes
    fi
    local status=0
    $sudo apt-get update -q >/dev/null 2>&1 || true
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" \
        >/dev/null || status=$?
    [ -z "$own_policy" ] || $sudo rm -f "$policy"
    [ "$status" -eq 0 ] || echo "could not install ${missing[*]}" >&2
    return "$status"
}

bench_build_release() {
    bench_install "${bench_build_packages[@]}" || return 1
    local top
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    # The machine may be shared: a few compilers at a time.
    local jobs=$(($(nproc) < 6 ? $(nproc) : 6))
    local log
    log=$(mktemp)
    local targets=()
    for target in "$@"; do targets+=(--target "$target"); done
    # A configure from before Google Benchmark was installed left it NOTFOUND, which CMake looks
    # for again.
    if ! (cd "$top" && cmake --preset release >"$log" 2>&1 &&
        cmake --build --preset release -j "$jobs" "${targets[@]}" >>"$log" 2>&1); then
        tail -n 30 "$log" >&2
        rm -f "$log"
        echo "the release build failed" >&2
        return 1
    fi
    rm -f "$log"
}

# All held at once while they are chosen: ports asked for one at a time may come back the same.
bench_free_ports() {
    python3 -c 'import socket, sys
held = [socket.socket() for _ in range(int(sys.argv[1]))]
for s in held:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))' "$1"
}

# Prints "requests name=calls name=calls ...": what strace -c -f counted over every thread of the
# processes (and the threads they start meanwhile) while the command ran. strace slows a server
# down many times, so the run is one of its own, not one whose rate counts.
bench_count_calls() {
    local pids=$1 pid task targets=() out tracer requests
    shift
    out=$(mktemp)
    for pid in $pids; do
        for task in /proc/"$pid"/task/*; do targets+=(-p "${task##*/}"); done
    done
    strace -c -f -q -o "$out" "${targets[@]}" 2>/dev/null &
    tracer=$!
    sleep 1
    requests=$("$@" | awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } }
        END { print v["requests"] + v["errors"] }')
    kill -INT "$tracer"
    wait "$tracer" 2>/dev/null || true
    # strace's table: % time, seconds, usecs/call, calls, [errors], syscall.
    awk -v n="$requests" '$NF != "total" && $NF ~ /^[a-z_0-9]+$/ && $4 ~ /^[0-9]+$/ { line = line " " $NF "=" $4 }
        END { print n line }' "$out"
    rm -f "$out"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    bench_install "${bench_tool_packages[@]}"
    bench_build_release
    echo "built: $(cd "$(dirname "$0")/.." && ls build/release/bench | tr '\n' ' ')"
fi
