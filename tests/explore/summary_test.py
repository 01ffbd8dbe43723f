"""Summaries across designs (explore/workflow/scripts/summary.py) on small hand-made studies."""

import csv
import math
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "explore", "workflow", "scripts"))
import summary  # noqa: E402


def row(design, n, options="base", status="ok", clusters="", luts="10", nets="", activity="a.act",
        power=""):
    return {"design": design, "K": "4", "N": str(n), "I": str(2 * n + 2), "Q": "1",
            "options": options, "status": status, "ploxen.results.clusters": clusters,
            "ploxen.netlist.luts": luts, "ploxen.results.intercluster_nets": nets,
            "ploxen.parameters.activity_in": activity, "ploxen.results.power.total": power}


def entry_of(entries, n, options):
    return next(e for e in entries if e["point"]["N"] == str(n) and e["options"] == options)


class Summaries(unittest.TestCase):
    def test_statistics_over_the_designs_that_packed(self):
        rows = [row("a", 2, clusters="4"), row("b", 2, clusters="16"), row("c", 2, status="failed")]
        entry = entry_of(summary.summarise(rows, "base"), 2, "base")
        stats = entry["metrics"]["clusters"]["value"]
        self.assertAlmostEqual(stats["geomean"], 8.0)
        self.assertEqual((stats["min"], stats["max"], stats["count"]), (4.0, 16.0, 2))
        self.assertEqual((entry["designs"], entry["failed"]), (2, 1))

    def test_ratios_pair_each_design_with_its_own_baseline_point(self):
        # b failed under the baseline: it has no ratio; a and c do (2x and 0.5x: geomean 1).
        rows = [row("a", 2, clusters="10"), row("b", 2, status="failed"), row("c", 2, clusters="40"),
                row("a", 2, "fast", clusters="20"), row("b", 2, "fast", clusters="7"),
                row("c", 2, "fast", clusters="20")]
        relative = entry_of(summary.summarise(rows, "base"), 2, "fast")["metrics"]["clusters"]["relative"]
        self.assertEqual(relative["count"], 2)
        self.assertAlmostEqual(relative["geomean"], 1.0)
        self.assertEqual((relative["min"], relative["max"]), (0.5, 2.0))

    def test_zeros(self):
        # A zero makes the geometric mean zero; 0 against a baseline of 0 is 1, 3 against 0 has no ratio.
        rows = [row("a", 2, nets="0"), row("b", 2, nets="5"), row("c", 2, nets="0"),
                row("a", 2, "x", nets="0"), row("b", 2, "x", nets="5"), row("c", 2, "x", nets="3")]
        entries = summary.summarise(rows, "base")
        self.assertEqual(entry_of(entries, 2, "base")["metrics"]["nets_per_lut"]["value"]["geomean"], 0.0)
        relative = entry_of(entries, 2, "x")["metrics"]["nets_per_lut"]["relative"]
        self.assertEqual((relative["count"], relative["geomean"]), (2, 1.0))

    def test_values_that_are_no_measurement(self):
        cases = [("power without an activity file", row("a", 2, activity="", power="0"), "power"),
                 ("nets per LUT without LUTs", row("a", 2, luts="0", nets="3"), "nets_per_lut"),
                 ("a value that is not a number", row("a", 2, clusters="nan"), "clusters")]
        for label, only, key in cases:
            with self.subTest(label):
                stats = summary.summarise([only], "base")[0]["metrics"][key]["value"]
                self.assertEqual((stats["count"], stats["geomean"]), (0, None))

    def test_baseline(self):
        rows = [row("a", 2, "first"), row("a", 2, "second")]
        self.assertEqual(summary.baseline_of(rows, None), "first")
        with self.assertRaisesRegex(ValueError, "'third' is not one of the option sets: first, second"):
            summary.baseline_of(rows, "third")

    def test_written_in_numeric_point_order_with_blanks_for_no_value(self):
        rows = [row("a", 10, clusters="3"), row("a", 2, clusters="1"), row("a", 4, status="failed")]
        with tempfile.TemporaryDirectory() as out:
            path = os.path.join(out, "summary.csv")
            summary.write_summary(summary.summarise(rows, "base"), path)
            with open(path, encoding="utf-8", newline="") as source:
                written = list(csv.DictReader(source))
        self.assertEqual([r["N"] for r in written], ["2", "4", "10"])
        self.assertEqual([r["clusters.geomean"] for r in written], ["1", "", "3"])
        self.assertEqual(written[1]["failed"], "1")
        self.assertTrue(math.isclose(float(written[2]["clusters.relative_geomean"]), 1.0))


if __name__ == "__main__":
    unittest.main()
