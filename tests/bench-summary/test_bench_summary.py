#!/usr/bin/env python3
"""The benchmark summary reads every figure of every benchmark's real output
(outputs/, one file each, as the programs printed them) with its goal, and
the benchmark run fails on a miss.

usage: test_bench_summary.py SCRIPTS_FOLDER
"""
import importlib.util
import os
import re
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUTS = os.path.join(HERE, "outputs")
SCRIPTS = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "scripts")
SUMMARY = os.path.join(SCRIPTS, "bench-summary.py")
RUN = os.path.join(SCRIPTS, "run-benchmarks.sh")


def load_summary():
    spec = importlib.util.spec_from_file_location("bench_summary", SUMMARY)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# Every figure with a goal in outputs/, in the order printed: the value as
# the benchmark measured it and the goal.  The music line ("median 91.4 us
# ... over 6 slice pairs; goal <= 60 us") is the one once read as "6 slice"
# and marked met; the store's figure stands on the line above its goal; the
# session watchers' "over 10 s" is how long they were watched.
EXPECTED = {
    "bench_accessibility_bridge": [(0, "<= 0"), (0, "<= 0"), (0, "<= 0"), (0, "<= 0")],
    "bench_bus_calls": [(0.157, "<= 2.0 ms"), (0.536, "<= 2.0 ms"), (0.046, "<= 2.0 ms"), (0.327, "<= 2.0 ms"),
                        (59.403, ">= 58.0 fps")],
    "bench_focus_switch": [(25.16, "<= 150 ms")],
    "bench_keyboard_controls": [(1.148, "<= 2.0 ms"), (2.113, "<= 2.0 ms"), (0.368, "<= 2.0 ms"),
                                (4.225, "<= 2.0 ms"), (1.025, "<= 2.0 ms")],
    "bench_live_light": [(2.14, "<= 2 ms"), (0.857, "<= 2 ms"), (91.4, "<= 60 us"), (48.9, ">= 58"),
                         (48.3, ">= 58"), (166.3, "<= 150 us"), (1.43, "<= 1 %")],
    "bench_macro_event_list": [(3.847, "<= 5.0 ms"), (1.204, "<= 5.0 ms")],
    "bench_main_window": [(553.29, "<= 250.0 ms"), (467.6, "<= 250.0 ms"), (36.78, "<= 40.0 MB"),
                          (0, "<= 0.5 %")],
    "bench_protocol_write": [(1.06, "<= 1.05"), (47.7, "<= 300 ms"), (629.6, "<= 650 ms")],
    "bench_screen_cast": [(1.51, "<= 2 %")],
    "bench_sdk_stream": [(60.0, "<= 60"), (60.0, ">= 58"), (0.8, "<= 5 %")],
    "bench_session_watchers": [(0, "<= 0 wakeups/s"), (0, "<= 0 wakeups/s")],
    "bench_store_batch": [(115.93, "<= 50 ms")],
    "bench_toolkit_controls": [(0.198, "<= 0.5 ms"), (27.313, "<= 4.0 ms")],
    "bench_toolkit_dialog": [],
    "bench_toolkit_frame": [(8.389, "<= 4.0 ms"), (0.025, "<= 0.5 ms"), (13.634, "<= 4.0 ms"),
                            (0.026, "<= 0.5 ms")],
    "bench_toolkit_record_list": [(2.617, "<= 1.0 ms"), (0.468, "<= 1.0 ms"), (0.344, "<= 1.0 ms"),
                                  (11.969, "<= 1.0 ms"), (15.074, "<= 1.0 ms")],
    "bench_toolkit_tick": [(0.613, "<= 0.5 %"), (18.353, "<= 16.0 ms")],
    "bench_wayland_focus": [(0.05, "<= 150 ms"), (0, "<= 0")],
    "bench_xml_parse": [(0.75, "<= 1.5 x")],
}


def output_lines(name):
    with open(os.path.join(OUTPUTS, name + ".txt"), encoding="utf-8") as f:
        return ["== " + name] + f.read().splitlines()


class EveryFigureIsRead(unittest.TestCase):
    def setUp(self):
        self.summary = load_summary()

    def test_the_outputs_are_those_of_every_benchmark(self):
        names = sorted(n[:-4] for n in os.listdir(OUTPUTS) if n.endswith(".txt"))
        self.assertEqual(names, sorted(EXPECTED))
        bench_sources = os.path.join(HERE, "..", "..", "bench")
        sources = sorted("bench_" + n[:-4] for n in os.listdir(bench_sources) if n.endswith(".cpp"))
        self.assertEqual(names, sources, "a benchmark without its output in outputs/ (or one that is gone)")

    def test_each_figure_is_read_with_its_value_and_goal(self):
        for name, expected in EXPECTED.items():
            with self.subTest(benchmark=name):
                rows = list(self.summary.rows(output_lines(name)))
                read = [(float(r[2].split()[0]), r[3]) for r in rows if r[5] != "UNREAD"]
                self.assertEqual(read, [(float(v), g) for v, g in expected])
                self.assertTrue(all(r[0] == name for r in rows))

    def test_every_printed_goal_has_a_row(self):
        goal = re.compile(r"goal\s*(<=|>=|<|>)?\s*\d")
        for name in EXPECTED:
            with self.subTest(benchmark=name):
                lines = output_lines(name)
                printed = sum(len(goal.findall(line)) for line in lines)
                rows = list(self.summary.rows(lines))
                self.assertEqual(len(rows), printed)
                self.assertNotIn("UNREAD", [r[5] for r in rows])

    def test_met_follows_the_goals_direction(self):
        rows = {(r[0], r[2]): r[5] for name in EXPECTED for r in self.summary.rows(output_lines(name))}
        cases = [
            (("bench_live_light", "91.4 us"), "NO"),           # over an at-most goal
            (("bench_live_light", "48.9 frames/s"), "NO"),     # under an at-least goal
            (("bench_bus_calls", "59.403 fps"), "yes"),        # over an at-least goal
            (("bench_session_watchers", "0 wakeups/s"), "yes"),
            (("bench_store_batch", "115.93 ms"), "NO"),
            (("bench_xml_parse", "0.75 x"), "yes"),
        ]
        for key, met in cases:
            with self.subTest(figure=key):
                self.assertEqual(rows.get(key), met)


def write(folder, name, text, executable=False):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    if executable:
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path


class TheRunFailsOnAMiss(unittest.TestCase):
    def summarise(self, text, *flags):
        with tempfile.TemporaryDirectory() as folder:
            log = write(folder, "log", text)
            return subprocess.run([sys.executable, SUMMARY, *flags, log], capture_output=True, text=True)

    def test_exit_status(self):
        met = "== bench_a\nframe   1.0 ms   goal 2.0 ms   ratio 0.50\n"
        missed = "== bench_a\nframe   3.0 ms   goal 2.0 ms   ratio 1.50\n"
        unreadable = "== bench_a\nframe: goal 2.0 ms\n"
        cases = [("all met", met, [], 0), ("a miss", missed, [], 1), ("a miss, only printed", missed, ["--no-fail"], 0),
                 ("a goal without a figure", unreadable, [], 1), ("the real outputs", "".join(
                     "\n".join(output_lines(n)) + "\n" for n in EXPECTED), [], 1)]
        for what, text, flags, status in cases:
            with self.subTest(what):
                self.assertEqual(self.summarise(text, *flags).returncode, status)

    def test_run_benchmarks_exits_1_when_a_figure_misses(self):
        cases = [("all met", "echo 'frame   1.0 ms   goal 2.0 ms   ratio 0.50'", 0),
                 ("a miss", "echo 'frame   3.0 ms   goal 2.0 ms   ratio 1.50'", 1),
                 ("a program that fails", "echo 'frame   1.0 ms   goal 2.0 ms'; exit 3", 1)]
        for what, body, status in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as build:
                os.mkdir(os.path.join(build, "bin"))
                write(os.path.join(build, "bin"), "bench_fine", "#!/bin/sh\necho 'other 1 ms goal 5 ms'\n", True)
                write(os.path.join(build, "bin"), "bench_under_test", "#!/bin/sh\n" + body + "\n", True)
                result = subprocess.run(["bash", RUN, build], capture_output=True, text=True)
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                self.assertIn("2 figures", result.stdout)


if __name__ == "__main__":
    unittest.main()
