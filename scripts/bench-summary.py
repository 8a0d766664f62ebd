#!/usr/bin/env python3
"""Gathers every figure that the benchmark programs printed with a goal into
one table: figure, goal, ratio and the program that measured it.

usage: bench-summary.py LOG   (the output of run-benchmarks.sh, whose
program headers read "== bench_name")
"""
import re
import sys

NUMBER = r"(\d+(?:\.\d+)?)"
GOAL = re.compile(r"goal\s*(<=|>=|<|>)?\s*" + NUMBER + r"\s*(%|[A-Za-z/]+)?")
RATIO = re.compile(r"ratio\s+" + NUMBER)
FIGURE = re.compile(NUMBER + r"\s*(%|[A-Za-z/]+(?:\s+of one core)?)?")


def label_of(line):
    text = line.strip()
    cut = re.search(r"\d|\(|:", text)
    head = text[: cut.start()] if cut else text
    return head.strip(" :,=-") or text[:40]


def rows(lines):
    program, parent = "", ""
    for line in lines:
        if line.startswith("== "):
            program, parent = line[3:].strip(), ""
            continue
        if not line.startswith(" "):
            parent = label_of(line)
        goals = list(GOAL.finditer(line))
        if not goals:
            continue
        start = 0
        for index, goal in enumerate(goals):
            end = goals[index + 1].start() if index + 1 < len(goals) else len(line)
            before = line[start:goal.start()]
            figures = list(FIGURE.finditer(before))
            ratio_match = RATIO.search(line, goal.end(), end)
            goal_value = float(goal.group(2))
            if figures:
                value = float(figures[-1].group(1))
                unit = (figures[-1].group(2) or "").strip()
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
            label = label_of(line) if not line.startswith(" ") else parent + ": " + label_of(line)
            if index > 0:
                label += " (" + before.strip(" ;,(").split(";")[-1].strip()[:30] + ")"
            yield (program, label[:58], f"{value:g} {unit}".strip(),
                   f"{relation} {goal.group(2)} {goal.group(3) or ''}".strip(), f"{ratio:.2f}",
                   "yes" if met else "NO")
            start = goal.end()


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
        table = list(rows(log.read().splitlines()))
    header = ("program", "figure", "value", "goal", "ratio", "met")
    widths = [max(len(str(r[i])) for r in table + [header]) for i in range(len(header))]
    print("\n== summary: every figure with a goal")
    for row in [header, tuple("-" * w for w in widths)] + table:
        print("  ".join(str(cell).ljust(width) for cell, width in zip(row, widths)).rstrip())
    missed = sum(1 for r in table if r[5] == "NO")
    print(f"{len(table)} figures, {len(table) - missed} within their goal, {missed} over it")


if __name__ == "__main__":
    main()
