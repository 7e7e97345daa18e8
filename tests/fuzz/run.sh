#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each libFuzzer target for SECONDS (default 20), side by side as far as the processors go, each
# on a fresh working corpus seeded from the project's fixtures and, when it exists, from
# ../shared/corpora beside the repository. One line per target; the exit status is 1 when any
# target found something, and its line names the input that did it.
#   usage: tests/fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
#   targets: request message charset converter transfer_decoders alias_file ini logs (default: all)
#   A finding runs again alone with: build/fuzz/tests/fuzz/TARGET_fuzzer INPUT
set -uo pipefail
cd "$(dirname "$0")/../.."
top=$(pwd)

all=(request message charset converter transfer_decoders alias_file ini logs)
seconds=${1:-20}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [SECONDS_PER_TARGET] [TARGET...]" >&2
    exit 2
fi
for target in "${targets[@]}"; do
    if [[ " ${all[*]} " != *" $target "* ]]; then
        echo "unknown target $target (targets: ${all[*]})" >&2
        exit 2
    fi
done

out=$top/build/fuzz/fuzzing
mkdir -p "$out"
if ! { cmake --preset fuzz && cmake --build --preset fuzz; } >"$out/build.log" 2>&1; then
    echo "fuzz build failed; see $out/build.log" >&2
    tail -n 20 "$out/build.log" >&2
    exit 1
fi

corpora=$top/../shared/corpora
# The seed files of target $1; $2 is a folder of its own for seeds made at run time.
seed_files() {
    local here=tests/fuzz/seeds/$1
    [ -d "$here" ] && find "$here" -type f
    case $1 in
        message)
            find tests/oracle/messages -type f -name '*.eml'
            find demo/MAIL -type f -name '*.CNM'
            for corpus in mime4j mimekit python-email; do
                [ -d "$corpora/$corpus" ] && find "$corpora/$corpus" -type f ! -name '*LICENSE*' ! -name '*.jpg'
            done
            ;;
        transfer_decoders)
            [ -d "$corpora/mimekit" ] && find "$corpora/mimekit" -type f \( -name '*.b64' -o -name '*.uu' -o -name '*.qp' \)
            find tests/oracle/messages -type f -name '*.eml'
            ;;
        alias_file) echo demo/ALIAS.DAT ;;
        ini)
            find demo -maxdepth 1 -name '*.ini'
            echo demo/MAIL/CMAIL.USR
            find demo/MAIL -name 'AREPLY.CFG'
            ;;
        logs)
            # The demo's logs are named for the current period, so they are made, not kept.
            mkdir -p "$2" && bash tools/prepare-demo-logs.sh "$2" >/dev/null && find "$2/LOGS" -type f
            find demo/QUEUE -name '*.QCF'
            ;;
    esac
    return 0
}

# Bytes an input may have: a request with its body, a message with a few attachments.
max_len() {
    case $1 in
        request) echo 16384 ;;
        message) echo 131072 ;;
        logs) echo 32768 ;;
        *) echo 8192 ;;
    esac
}

run_target() {
    local target=$1 dir=$out/$1
    rm -rf "$dir"
    mkdir -p "$dir/corpus" "$dir/findings" "$dir/tmp"
    local n=0 file
    while IFS= read -r file; do
        n=$((n + 1))
        cp "$file" "$dir/corpus/seed-$n-$(basename "$file")"
    done < <(seed_files "$target" "$dir/tmp/installation")
    local dict=()
    [ -f "tests/fuzz/$target.dict" ] && dict=(-dict="tests/fuzz/$target.dict")
    TMPDIR=$dir/tmp "build/fuzz/tests/fuzz/${target}_fuzzer" "${dict[@]}" -max_total_time="$seconds" \
        -max_len="$(max_len "$target")" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/log" 2>&1
    echo $? >"$dir/status"
}

# As many targets at once as there are processors.
parallel=$(nproc 2>/dev/null || echo 2)
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
    run_target "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
    dir=$out/$target
    status=$(cat "$dir/status")
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
    [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "$dir/log" | tail -n 1 | tr -d '#')
    finding=$(find "$dir/findings" -type f | head -n 1)
    if [ "$status" -eq 0 ] && [ -z "$finding" ]; then
        echo "fuzz $target: ${runs:-0} runs in ${seconds}s, no finding"
    else
        failed=1
        what=$(grep -m 1 -E 'runtime error: |^==[0-9]+== ?ERROR: |^[a-z_]+_fuzzer: |^SUMMARY: ' "$dir/log")
        echo "fuzz $target: FINDING after ${runs:-?} runs: ${what:-exit status $status}; input ${finding:-none}; log $dir/log"
    fi
done
exit "$failed"
