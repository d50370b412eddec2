#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

Layers, lowest first; a file may include its own layer and the ones below:
  0 platform/os
  1 platform/core
  2 platform/data, platform/ui
  3 platform/reports
  4 host
  5 base, controls, conditions
  6 report, designer            (the report framework)
  7 daily_income, warehouse     (the plug-in modules)
The host application and the stand-ins (outside/) and the demo company
(demo/) build on the platform; of the system they may include only the host
contract (host/) and the contracts the system publishes (report/contracts/).
Nothing of the system includes outside/ or demo/. Tests, benchmarks and fuzz
targets may include anything.

  scripts/check-layers.py [TOP]
"""
import pathlib
import re
import sys

RANKS = {
    "platform/os": 0,
    "platform/core": 1,
    "platform/data": 2,
    "platform/ui": 2,
    "platform/reports": 3,
    "host": 4,
    "base": 5,
    "controls": 5,
    "conditions": 5,
    "report": 6,
    "designer": 6,
    "daily_income": 7,
    "warehouse": 7,
}
# What the outside programs may include of the system, beyond the platform.
OUTSIDE_ALLOWED = ("host/", "report/contracts/")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path: str):
    for prefix in sorted(RANKS, key=len, reverse=True):
        if path == prefix or path.startswith(prefix + "/"):
            return prefix
    return None


def check(top: pathlib.Path):
    problems = []
    for file in sorted(top.rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        rel = file.relative_to(top).as_posix()
        first = rel.split("/", 1)[0]
        if first in ("tests", "bench", "build", "build-asan", "out") or first.startswith("build"):
            continue
        own = layer_of(rel)
        in_outside = first in ("outside", "demo")
        if own is None and not in_outside:
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            target_first = target.split("/", 1)[0]
            if in_outside:
                if target_first in ("outside", "demo", "platform") or target.startswith(OUTSIDE_ALLOWED):
                    continue
                if "/" not in target:
                    continue
                problems.append(f"{rel}:{number}: {first}/ may not include {target}")
                continue
            if target_first in ("outside", "demo"):
                problems.append(f"{rel}:{number}: the system may not include {target}")
                continue
            theirs = layer_of(target)
            if theirs is not None and RANKS[theirs] > RANKS[own]:
                problems.append(f"{rel}:{number}: {own} (layer {RANKS[own]}) includes {target} "
                                f"({theirs}, layer {RANKS[theirs]})")
    return problems


def main():
    top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(top)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the layers", file=sys.stderr)
        return 1
    print("layers: every include points downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
