#!/bin/sh
# Runs a command (ctest of the tsan preset) where ThreadSanitizer can lay out its shadow memory.
# The ThreadSanitizer of g++ 12 expects a program's mappings in fixed ranges that hold them only
# while the kernel randomises mmap addresses with at most 28 bits (vm.mmap_rnd_bits, the default
# of Debian 12); with more it stops with "FATAL: ThreadSanitizer: unexpected memory mapping". Then
# the command runs with address space randomisation off, which its children (the test binaries,
# the server, the stand-in) inherit.
bits=$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0)
if [ "$bits" -gt 28 ]; then
    if setarch "$(uname -m)" -R true 2>/dev/null; then
        exec setarch "$(uname -m)" -R "$@"
    fi
    echo "vm.mmap_rnd_bits is $bits and address randomisation cannot be switched off here;" \
        "ThreadSanitizer needs 28 or less (as root: sysctl -w vm.mmap_rnd_bits=28)" >&2
fi
exec "$@"
