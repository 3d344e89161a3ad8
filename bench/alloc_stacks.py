#!/usr/bin/env python3
"""Sums up the allocation stacks a benchmark writes with NUMFALL_TRACE_ALLOCATIONS=1.

    NUMFALL_TRACE_ALLOCATIONS=1 build/numfall_stress 2>trace.txt
    bench/alloc_stacks.py trace.txt [depth]

Prints each distinct chain of the game's own calls (the innermost `depth`,
default 4) with how many allocations came through it, most first.
"""
import collections
import functools
import re
import subprocess
import sys

FRAME = re.compile(r"(.*)\((.*)\)\s*\[0x[0-9a-f]+\]")


@functools.lru_cache(maxsize=None)
def symbol(binary, where):
    """Function and line of one frame: addr2line for offsets into a binary."""
    if not where.startswith("+"):
        return where.split("+")[0]
    address = hex(int(where[1:], 16) - 1)  # the call, not the return address
    out = subprocess.run(["addr2line", "-f", "-C", "-e", binary, address],
                         capture_output=True, text=True).stdout.split("\n")
    return f"{out[0]} {out[1].rsplit('/', 1)[-1]}" if len(out) > 1 else where


def chains(text, depth):
    for stack in text.split("allocation:\n")[1:]:
        calls = []
        for line in stack.strip().split("\n"):
            m = FRAME.match(line)
            if m:
                calls.append(symbol(m.group(1), m.group(2)))
        own = [c for c in calls if c.startswith("nf::")]
        yield " <- ".join(c[:90] for c in own[:depth]) or "(outside the game's code)"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    depth = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    with open(sys.argv[1]) as f:
        counts = collections.Counter(chains(f.read(), depth))
    for chain, n in counts.most_common():
        print(f"{n:6d}  {chain}")


if __name__ == "__main__":
    main()
