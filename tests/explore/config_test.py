"""The exploration config: I and Q rules, the grid's expansion, and the errors a config gets."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "explore", "lib"))
from explore_config import ConfigError, evaluate_rule, expand  # noqa: E402


def config(**grid):
    return {"designs": {"a": {"blif": "a.blif"}, "b": {"verilog": ["b.v", "c.v"], "top": "b"}},
            "lut_sizes": [4], "grid": grid}


class RuleTest(unittest.TestCase):
    def test_values_and_rules(self):
        cases = [(10, 4, 4, 10), ("2*N+2", 10, 4, 22), ("N*K", 6, 6, 36), ("N*K//2", 3, 5, 7),
                 ("max(K, N+1)", 2, 4, 4), ("min(N, 2)", 8, 4, 2), ("(N+1)%3", 4, 4, 2),
                 ("-N+20", 4, 4, 16)]
        for rule, n, k, wanted in cases:
            with self.subTest(rule=rule, n=n, k=k):
                self.assertEqual(evaluate_rule(rule, n, k), wanted)

    def test_rejected_rules(self):
        # Nothing but arithmetic over N and K: no names, attributes, calls or true division.
        for rule in ["N/2", "N**2", "I+1", "__import__('os')", "N.real", "abs(N)", "2*N+", "N//0",
                     "1.5", True, "'N'"]:
            with self.subTest(rule=rule):
                with self.assertRaises(ConfigError):
                    evaluate_rule(rule, 4, 4)


class ExpandTest(unittest.TestCase):
    def test_grid_order_and_left_out_points(self):
        _, _, points, skipped = expand(config(N=[1, 2], I=["N*K", 6], Q=[1, 2]))
        ids = [p["id"] for p in points]
        # Design, K, options, N, I, Q in the config's order; I=6 > N*K at N=1 and Q=2 > N are left out.
        self.assertEqual(ids, ["a/k4/base/n1_i4_q1", "a/k4/base/n2_i8_q1", "a/k4/base/n2_i8_q2",
                               "a/k4/base/n2_i6_q1", "a/k4/base/n2_i6_q2",
                               "b/k4/base/n1_i4_q1", "b/k4/base/n2_i8_q1", "b/k4/base/n2_i8_q2",
                               "b/k4/base/n2_i6_q1", "b/k4/base/n2_i6_q2"])
        self.assertEqual(len(skipped), 6)
        self.assertIn("I must lie between K and N*K", skipped[1])
        self.assertIn("Q must lie between 1 and N", skipped[0])

    def test_a_point_two_rules_give_is_run_once(self):
        _, _, points, _ = expand(config(N=[4], I=["2*N+2", 10, "N*K"]))
        self.assertEqual([(p["inputs_per_cluster"], p["I_rules"]) for p in points[:2]],
                         [(10, ["2*N+2", "10"]), (16, ["N*K"])])

    def test_designs_and_option_sets(self):
        designs, _, points, _ = expand(dict(config(N=[2], options={"fast": "-timing_driven off",
                                                                   "slow": ["-alpha", "0.5"]}),
                                            base_dir="/r"))
        self.assertEqual(designs[0]["sources"], ["/r/a.blif"])
        self.assertEqual((designs[1]["kind"], designs[1]["sources"], designs[1]["top"]),
                         ("verilog", ["/r/b.v", "/r/c.v"], "b"))
        self.assertEqual([(p["options_name"], p["options"]) for p in points[:2]],
                         [("fast", ["-timing_driven", "off"]), ("slow", ["-alpha", "0.5"])])

    def test_config_errors(self):
        cases = [({"designs": {}}, "'designs' must map"),
                 ({"designs": {"a.b": "x.blif"}}, "design name 'a.b'"),
                 ({"designs": {"a": {"verilog": "a.v"}}}, "needs its 'top' module"),
                 ({"designs": {"a": {"verilog": "a.v", "blif": "a.blif", "top": "a"}}}, "exactly one"),
                 (dict(config(N=["2"])), "grid.N: '2' is not an integer"),
                 (dict(config(options={"x y": ""})), "option set name 'x y'"),
                 (dict(config(I=["N/2"])), "only integers, N, K")]
        for value, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(ConfigError) as caught:
                    expand(value)
                self.assertIn(message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
