#!/usr/bin/env python3
"""Throughput of Python's email package over the corpus mime_bench measures.

    mime_bench --write-corpus DIR
    mime_bench_python.py DIR [--runs 5] [--json FILE]

Every file of DIR is read into memory first. One run parses every message and, for every leaf
part, undoes the transfer encoding (get_payload(decode=True)); a text part that declares a
charset other than Windows-1252 is also decoded from it and encoded to Windows-1252, the work
the C++ parser does when it converts text to the system charset. A part without a charset is
left as it is, as the C++ parser assumes the system charset then.

Both policies are measured: compat32 is the package's default and the cheaper of the two;
policy.default builds the newer EmailMessage objects. The figure is the median of the runs, in
MB/s (10^6 bytes), over the bytes of the files.
"""

import argparse
import email
import email.policy
import json
import pathlib
import statistics
import sys
import time


def decode_message(data, policy):
    message = email.message_from_bytes(data, policy=policy)
    parts = 0
    decoded = 0
    for part in message.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True)
        parts += 1
        if payload is None:
            continue
        if part.get_content_maintype() == "text":
            charset = part.get_content_charset()
            if charset and charset not in ("windows-1252", "cp1252"):
                try:
                    payload = payload.decode(charset, "replace").encode("cp1252", "replace")
                except LookupError:
                    pass
        decoded += len(payload)
    return parts, decoded


def run(corpus, policy):
    parts = 0
    decoded = 0
    start = time.perf_counter()
    for data in corpus:
        p, d = decode_message(data, policy)
        parts += p
        decoded += d
    return time.perf_counter() - start, parts, decoded


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("corpus", type=pathlib.Path, help="folder written by mime_bench --write-corpus")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--json", type=pathlib.Path, help="also write the figures to this file")
    args = parser.parse_args()

    files = sorted(p for p in args.corpus.iterdir() if p.is_file())
    corpus = [p.read_bytes() for p in files]
    total = sum(len(data) for data in corpus)
    if not corpus:
        sys.exit(f"no files in {args.corpus}")
    print(f"Python {sys.version.split()[0]}, email package; corpus: {len(corpus)} files, {total} bytes")

    results = {"files": len(corpus), "bytes": total}
    for name, policy in (("compat32", email.policy.compat32), ("default", email.policy.default)):
        run(corpus, policy)  # warm-up
        times = []
        for _ in range(args.runs):
            seconds, parts, decoded = run(corpus, policy)
            times.append(seconds)
        median = statistics.median(times)
        mb_per_s = total / median / 1e6
        results[name] = {"median_s": median, "mb_per_s": mb_per_s, "leaf_parts": parts, "decoded_bytes": decoded}
        print(f"policy.{name:9} median {median * 1e3:8.1f} ms  {mb_per_s:7.1f} MB/s  "
              f"leaf parts {parts}  decoded {decoded / 1e6:.2f} MB")
    if args.json:
        args.json.write_text(json.dumps(results, indent=2))


if __name__ == "__main__":
    main()
