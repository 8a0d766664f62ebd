#!/usr/bin/env python3
"""Gathers every figure that the benchmark programs printed with a goal into
one table: figure, goal, ratio and the program that measured it.

usage: bench-summary.py [--no-fail] LOG   (the output of run-benchmarks.sh,
whose program headers read "== bench_name")

Exits 1 when a figure misses its goal, unless --no-fail is given.
"""
import re
import sys

NUMBER = r"(\d+(?:\.\d+)?)"
GOAL = re.compile(r"goal\s*(<=|>=|<|>)?\s*" + NUMBER + r"\s*(%|[A-Za-z/]+)?")
RATIO = re.compile(r"ratio\s+" + NUMBER)
FIGURE = re.compile(NUMBER + r"\s*(%|[A-Za-z/]+(?:\s+of one core)?)?")


def label_of(line, end=None):
    """The words that name a figure: the line up to the figure itself (or up
    to its goal), so that digits inside a label ("12 macros", "F1") stay."""
    text = line[:end] if end is not None else line
    return text.strip().strip(" :,=-(")


def rows(lines):
    program, parent = "", ""
    for line in lines:
        if line.startswith("== "):
            program, parent = line[3:].strip(), ""
            continue
        if not line.startswith(" "):
            parent = line.strip()
        goals = list(GOAL.finditer(line))
        if not goals:
            continue
        start = 0
        first = ""
        for index, goal in enumerate(goals):
            end = goals[index + 1].start() if index + 1 < len(goals) else len(line)
            before = line[start:goal.start()]
            figures = list(FIGURE.finditer(before))
            ratio_match = RATIO.search(line, goal.end(), end)
            goal_value = float(goal.group(2))
            figure_start = None
            if figures:
                value = float(figures[-1].group(1))
                unit = (figures[-1].group(2) or "").strip()
                figure_start = start + figures[-1].start()
            elif ratio_match:
                # "goal 50 ms: ratio 0.40": the figure is the goal times the ratio.
                value = float(ratio_match.group(1)) * goal_value
                unit = goal.group(3) or ""
            else:
                start = goal.end()
                continue
            if ratio_match:
                ratio = float(ratio_match.group(1))
            else:
                ratio = value / goal_value if goal_value else float("nan")
            relation = goal.group(1) or "<="
            met = value >= goal_value if relation.startswith(">") else value <= goal_value
            if index == 0:
                own = label_of(line, figure_start if figure_start is not None else goal.start())
                first = own
            else:
                # A second goal on the line: the first figure's label with
                # the words that name this one ("...; CPU 1.0 % (goal ...").
                words = before[: figures[-1].start()] if figures else before
                words = re.split(r"[;)]", words)[-1]
                own = first + " (" + label_of(words) + ")"
            if not own:
                label = parent
            elif line.startswith(" "):
                label = parent + ": " + own
            else:
                label = own
            yield (program, label, f"{value:g} {unit}".strip(),
                   f"{relation} {goal.group(2)} {goal.group(3) or ''}".strip(), f"{ratio:.2f}",
                   "yes" if met else "NO")
            start = goal.end()


def main():
    args = sys.argv[1:]
    no_fail = "--no-fail" in args
    args = [a for a in args if a != "--no-fail"]
    if len(args) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(args[0], encoding="utf-8", errors="replace") as log:
        table = list(rows(log.read().splitlines()))
    header = ("program", "figure", "value", "goal", "ratio", "met")
    widths = [max(len(str(r[i])) for r in table + [header]) for i in range(len(header))]
    print("\n== summary: every figure with a goal")
    for row in [header, tuple("-" * w for w in widths)] + table:
        print("  ".join(str(cell).ljust(width) for cell, width in zip(row, widths)).rstrip())
    missed = sum(1 for r in table if r[5] == "NO")
    print(f"{len(table)} figures, {len(table) - missed} within their goal, {missed} over it")
    return 1 if missed and not no_fail else 0


if __name__ == "__main__":
    sys.exit(main())
