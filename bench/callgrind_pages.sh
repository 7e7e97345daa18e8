#!/usr/bin/env bash
# Where the server's instructions go, page by page: the release server under valgrind's callgrind,
# which counts instructions rather than time and so gives the same figures on a busy machine,
# serving the installation of bench/http_load.sh (the demo with 20 messages for alice) with the
# stand-in as Corvane, plus MESSAGES messages in bob's mailbox (10000) and, for the queue section
# (asked after the start page, which has the demo's three), QUEUED queued messages (1000). For each page it zeroes the counts, asks for the page REQUESTS times (50) one at a time,
# and prints the instructions per request with the functions that take the most of them
# (inclusive, TOP of them, 25). PAGES chooses the pages by name (all of them: file-1k start-page
# owner-page reader-page queue-section message-list). The profiles stay in OUT (build/callgrind)
# for callgrind_annotate or kcachegrind. CALLGRIND_CPU: the CPU it runs on (the last).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
requests=${REQUESTS:-50}
queued=${QUEUED:-1000}
bob_messages=${MESSAGES:-10000}
top_functions=${TOP:-25}
out=${OUT:-build/callgrind}
pages=${PAGES:-file-1k start-page owner-page reader-page queue-section message-list}

source bench/prepare.sh
bench_install valgrind python3 curl
bench_build_release
client=build/release/bench/http_load_client
mkdir -p "$out"

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/web"
cp web/*.html web/*.sub "$work/web/"
head -c 1024 /dev/urandom > "$work/web/1k.bin"
cp -r demo "$work/corvane"
for mailbox in Admin alice bob; do
    printf '# Corvane User Information File\r\nPOP3_access: bench-%s\r\n' "$mailbox" > "$work/corvane/MAIL/$mailbox/PASSWD.CV"
done
messages=("$work"/corvane/MAIL/alice/*.CNM)
for number in $(seq $((${#messages[@]} + 1)) 20); do
    cp "${messages[$((number % ${#messages[@]}))]}" "$(printf '%s/corvane/MAIL/alice/%08X.CNM' "$work" "$((number + 256))")"
done
rm -f "$work/corvane/MAIL/bob/"*.CNM
build/release/bench/growth_data messages "$work/corvane/MAIL/bob" "$bob_messages"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$work/http.ini" <<INI
[Defaults]
BindPort=$port
BindIP=127.0.0.1
Autostart=1
WebRoot=$work/web
CorvDir=$work/corvane
MaxConnectionsPerClient=100000
INI
export CORVANE_PIPE_DIR="$work/pipes"
build/release/corvane-standin "$work/corvane" --frame-window 4242 > "$work/standin.log" 2>&1 &
pids+=($!)
# On one CPU, the last unless told (valgrind runs one thread at a time anyway).
taskset -c "${CALLGRIND_CPU:-$(($(nproc) - 1))}" valgrind --tool=callgrind --callgrind-out-file="$top/$out/callgrind.%p" \
    build/release/corvane-http --config "$work/http.ini" --no-log < /dev/null > "$work/server.log" 2>&1 &
server=$!
pids+=("$server")
for _ in $(seq 300); do
    [ "$(curl -s -o /dev/null -w '%{http_code}' -u Admin:bench-Admin "http://127.0.0.1:$port/")" = 200 ] && break
    sleep 0.2
done

declare -A page_user=([file-1k]=Admin [start-page]=Admin [owner-page]=alice [reader-page]=alice
    [queue-section]=Admin [message-list]=bob)
declare -A page_path=([file-1k]=/1k.bin [start-page]=/ [owner-page]=/?action=mailbox
    [reader-page]=/?action=mailbox\&service=readmail [queue-section]=/?action=tools\&service=queue
    [message-list]=/?action=mailbox\&service=messages)
echo "callgrind over $requests requests a page, one at a time ($queued queued messages, $bob_messages in bob's mailbox)"
for page in $pages; do
    # The queue only from here on, so that the start page's queue section is the demo's.
    if [ "$page" = queue-section ] && [ ! -e "$work/corvane/QUEUE/D0000001.QDF" ]; then
        build/release/bench/growth_data queue "$work/corvane/QUEUE" "$queued"
    fi
    # The first request fills what the server keeps between requests (rendered messages, converters).
    curl -s -o /dev/null -u "${page_user[$page]}:bench-${page_user[$page]}" "http://127.0.0.1:$port${page_path[$page]}"
    callgrind_control --zero "$server" >/dev/null
    "$client" --port "$port" --path "${page_path[$page]}" --requests "$requests" --duration 600 --concurrency 1 \
        --threads 1 --user "${page_user[$page]}" --password "bench-${page_user[$page]}" >/dev/null
    callgrind_control --dump="$page" "$server" >/dev/null
    profile=$(ls -t "$out"/callgrind.* | head -n 1)
    mv "$profile" "$out/$page.callgrind"
    total=$(callgrind_annotate "$out/$page.callgrind" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
    echo
    echo "== $page: $(awk -v t="$total" -v n="$requests" 'BEGIN { printf "%.0f", t / n }') instructions a request"
    callgrind_annotate --inclusive=yes "$out/$page.callgrind" 2>/dev/null |
        awk -v n="$requests" -v top="$top_functions" '
            /^-+$/ { dashes++; next }
            dashes >= 3 && $1 ~ /^[0-9,]+$/ && !/PROGRAM TOTALS/ && shown < top {
                ir = $1; gsub(",", "", ir)
                # "(12.34%) file:function [library]": the function and the library, without the file.
                name = $0
                sub(/^ *[0-9,]+ +(\( *[0-9.]+%\) +)?/, "", name)
                sub(/^(\?\?\?|[^ :]*\.[A-Za-z]+):/, "", name)
                gsub(/\[[^]]*\//, "[", name)
                gsub(/std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >/, "std::string", name)
                gsub(/std::basic_string_view<char, std::char_traits<char> >/, "std::string_view", name)
                gsub(/, std::allocator<[^<>]*(<[^<>]*>)?[^<>]*>/, "", name)
                printf "  %10.0f  %s\n", ir / n, substr(name, 1, 140)
                shown++
            }'
done
