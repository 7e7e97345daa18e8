#!/bin/bash
# Time and peak memory of a log search and a message trace over 30 days of logs of about 1 GB,
# generated in a temporary folder (30 daily SMTP server logs and the month's core log), beside the
# same over 1 day, so that memory that grew with the logs would show. Usage: bench/log_search.sh [MiB]
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-1024}
source bench/prepare.sh
bench_build_release log_search_bench
bench=build/release/bench/log_search_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" generate "$work" "$mib"
echo "logs: $(du -sh "$work" | cut -f1) in $(ls "$work" | wc -l) files"
# The first pass reads the files into the page cache; the figures are those of the passes after it.
"$bench" search "$work" 5EED0001 all 30 >/dev/null
"$bench" search "$work" 5EED0001 smtps 1
"$bench" search "$work" 5EED0001 all 30
"$bench" search "$work" nobody@demo all 30
"$bench" search "$work" "not in any line" all 30
"$bench" trace "$work" 5EED0001 30
