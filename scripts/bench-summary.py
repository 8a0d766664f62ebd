#!/usr/bin/env python3
"""Gathers every figure that the benchmark programs printed with a goal into
one table: figure, goal, ratio and the program that measured it.

usage: bench-summary.py [--no-fail] LOG   (the output of run-benchmarks.sh,
whose program headers read "== bench_name")

Exits 1 when a figure misses its goal, or when a goal was printed whose
figure cannot be told, unless --no-fail is given.

How a line's figure is found: every "goal [<=|>=] N [unit]" on a line is
one figure.  When the line prints a ratio after the goal, the figure is the
first number before the goal whose value over the goal is that ratio (the
benchmarks also print spreads, counts and sums around their figure); on a
line that holds no such number the line above is searched the same way.
Without a ratio it is the last number before the goal that is not a count
("over 6 slice pairs", "over 5 s").
"""
import re
import sys

NUMBER = r"(?<![\w.])(\d+(?:\.\d+)?)"
# A goal's unit follows its number at once or after one space ("goal 2.0
# ms", "goal 1.5x"), and is never the word of the next figure ("ratio").
GOAL = re.compile(r"goal\s*(<=|>=|<|>)?\s*(\d+(?:\.\d+)?) ?(?!ratio\b)(%|[A-Za-z/]+)?")
RATIO = re.compile(r"ratio\s+(\d+(?:\.\d+)?)")
FIGURE = re.compile(NUMBER + r"\s*(%|[A-Za-z/][A-Za-z/-]*)?")
# The words before a number that make it a count or a length of the
# measurement rather than the figure itself.
COUNT_WORDS = re.compile(r"\bover\s*$")


class Candidate:
    def __init__(self, match, offset=0):
        self.value = float(match.group(1))
        self.rounding = half_unit(match.group(1))
        self.unit = (match.group(2) or "").strip()
        self.start = offset + match.start()


def candidates(text, offset=0):
    return [Candidate(m, offset) for m in FIGURE.finditer(text)]


def half_unit(printed):
    """Half a unit in the last place a number was printed with: how far the
    value it stands for may lie from it."""
    decimals = len(printed.split(".")[1]) if "." in printed else 0
    return 0.5 * 10 ** -decimals + 1e-9


def matching_ratio(found, goal, ratio, printed):
    """The first number that, over the goal, gives the printed ratio (each
    of the two rounded as printed)."""
    if goal == 0:
        return None
    for candidate in found:
        tolerance = half_unit(printed) + candidate.rounding / goal
        if abs(candidate.value / goal - ratio) <= tolerance:
            return candidate
    return None


def last_measured(found, text):
    for candidate in reversed(found):
        if not COUNT_WORDS.search(text[: candidate.start]):
            return candidate
    return None


def label_of(text):
    """The words that name a figure, so that digits inside a label ("12
    macros", "F1") stay."""
    return text.strip().strip(" :,;=-(")


def heading_of(line):
    """What an unindented line is about, for the indented lines under it:
    its words up to the first colon ("pacing floor: the worker's ...")."""
    return label_of(line.split(": ", 1)[0])


def rows(lines):
    """One row per printed goal: (program, label, value, goal, ratio, met);
    value and ratio are empty and met "UNREAD" when no figure was found."""
    program, parent, previous = "", "", ""
    for line in lines:
        if line.startswith("== "):
            program, parent, previous = line[3:].strip(), "", ""
            continue
        goals = list(GOAL.finditer(line))
        if not line.startswith(" "):
            parent = heading_of(line)
        start = 0
        first_label = ""
        for index, goal in enumerate(goals):
            end = goals[index + 1].start() if index + 1 < len(goals) else len(line)
            before = line[start:goal.start()]
            found = candidates(before, start)
            goal_value = float(goal.group(2))
            ratio_match = RATIO.search(line, goal.end(), end)
            figure, label_text, from_above = None, line, False
            if ratio_match:
                ratio = float(ratio_match.group(1))
                figure = matching_ratio(found, goal_value, ratio, ratio_match.group(1))
                if figure is None and not found and previous:
                    # "  goal 100 ms: ratio 0.01" under the line it is about.
                    figure = matching_ratio(candidates(previous), goal_value, ratio, ratio_match.group(1))
                    label_text, from_above = previous, True
            else:
                figure = last_measured(found, line)
            relation = goal.group(1) or "<="
            goal_text = f"{relation} {goal.group(2)} {goal.group(3) or ''}".strip()
            if index == 0:
                own = label_of(label_text[: figure.start] if figure else line[: goal.start()])
                first_label = own
            else:
                # A second goal on the line: the first figure's label with
                # the words that name this one ("...; CPU 1.0 % (goal ...").
                words = line[start: figure.start] if figure else before
                words = re.split(r"[;)]", words)[-1]
                own = first_label + " (" + label_of(words) + ")"
            if from_above:
                label = own
            elif not own:
                label = parent
            elif line.startswith(" ") and parent:
                label = parent + ": " + own
            else:
                label = own
            start = goal.end()
            if figure is None:
                yield (program, label, "", goal_text, "", "UNREAD")
                continue
            value = figure.value
            shown_ratio = value / goal_value if goal_value else float("nan")
            met = value >= goal_value if relation.startswith(">") else value <= goal_value
            yield (program, label, f"{value:g} {figure.unit}".strip(), goal_text, f"{shown_ratio:.2f}",
                   "yes" if met else "NO")
        previous = line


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
    unread = sum(1 for r in table if r[5] == "UNREAD")
    print(f"{len(table)} figures, {len(table) - missed - unread} within their goal, {missed} over it"
          + (f", {unread} whose figure could not be read" if unread else ""))
    return 1 if (missed or unread) and not no_fail else 0


if __name__ == "__main__":
    sys.exit(main())
