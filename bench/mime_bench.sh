#!/usr/bin/env bash
# The message parser beside GMime and Python's email package on one corpus, in one run on the
# same machine, and the time of one mailbox reader page of 20 messages of about 100 KB.
#
# Builds mime_bench in the release preset, writes its corpus (the repository's oracle and demo
# messages and 200 generated ones) to a temporary folder, and measures that folder with both
# mime_bench and bench/mime_bench_python.py. Figures are medians of 5 repetitions; MB/s counts
# 10^6 bytes of message files per second (Google Benchmark's own lines show binary units).
#
# Installs what it needs (bench/prepare.sh): Google Benchmark, and libgmime-3.0-dev for the GMime
# benchmarks, without which the comparison with GMime is left out.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/prepare.sh
bench_install python3
bench_build_release mime_bench
pkg-config --exists gmime-3.0 2>/dev/null || echo "note: gmime-3.0 could not be installed; GMime is left out" >&2
bench=build/release/bench/mime_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --write-corpus "$work/corpus"
"$bench" --corpus "$work/corpus" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/ours.json" --benchmark_out_format=json
python3 bench/mime_bench_python.py "$work/corpus" --runs 5 --json "$work/python.json"

python3 - "$work/ours.json" "$work/python.json" <<'EOF'
import json
import sys

ours = json.load(open(sys.argv[1]))
python = json.load(open(sys.argv[2]))
median = {b["run_name"]: b for b in ours["benchmarks"] if b.get("aggregate_name") == "median"}

def mb_per_s(name):
    return median[name]["bytes_per_second"] / 1e6 if name in median else None

rows = [("ours", mb_per_s("BM_OursParseDecode"), mb_per_s("BM_OursParse")),
        ("GMime", mb_per_s("BM_GMimeParseDecode"), mb_per_s("BM_GMimeParse")),
        ("Python email compat32", python["compat32"]["mb_per_s"], None),
        ("Python email default", python["default"]["mb_per_s"], None)]
print()
print(f"corpus: {python['files']} files, {python['bytes'] / 1e6:.1f} MB; medians of 5, MB/s of message files")
print(f"{'':30}{'parse+decode':>14}{'parse only':>12}")
for name, full, parse in rows:
    print(f"{name:30}" + (f"{full:14.1f}" if full else f"{'not built':>14}") + (f"{parse:12.1f}" if parse else ""))
print(f"{'ours, cutting into lines only':30}{'':14}{mb_per_s('BM_OursSetSource'):12.1f}")
ours_full = rows[0][1]
for name, full, _ in rows[1:]:
    if full:
        print(f"{'ours / ' + name:30}{ours_full / full:14.2f}")
page = median["BM_ReaderPage"]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[page["time_unit"]]
print(f"reader page, 20 messages of about 100 KB: {page['real_time'] * scale:.2f} ms (target under 20 ms)")
EOF
