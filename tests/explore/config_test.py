"""The exploration config: I and Q rules, the grid's expansion, the schema's refusals, the
grouping of points into jobs and the planning that keeps finished points."""

import copy
import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "explore", "workflow", "lib"))
from explore_config import ConfigError, evaluate_rule, expand  # noqa: E402
import point_jobs  # noqa: E402

try:
    import yaml
    import config_schema
except ImportError as missing:  # the schema needs jsonschema and yaml
    config_schema = None
    SCHEMA_MISSING = f"{missing.name} is not installed (apt-get install python3-jsonschema python3-yaml)"

SHIPPED = os.path.join(HERE, "..", "..", "explore", "config", "config.yaml")


def config(**grid):
    return {"designs": {"a": {"blif": "a.blif"}, "b": {"verilog": ["b.v", "c.v"], "top": "b"}},
            "lut_sizes": [4], "grid": grid or {"N": [1]}}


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
                 ({"designs": {"ok\n": "x.blif"}, "grid": {"N": 1}}, "design name 'ok\n'"),
                 ({"designs": {"a": {"verilog": "a.v", "top": "a; tee -o x stat"}}, "grid": {"N": 1}},
                  "is not a module name"),
                 ({"designs": {"a": {"verilog": "a.v", "top": "a", "read_flags": ["-p"]}}, "grid": {"N": 1}},
                  "'-p' is not one of"),
                 ({"designs": {"a": {"verilog": "a.v", "top": "a", "read_flags": ["-DX=1;y"]}},
                   "grid": {"N": 1}}, "must be -DNAME or -DNAME=VALUE"),
                 ({"designs": {"a": {"verilog": "a.v", "top": "a", "parameters": {"W": "1 a"}}},
                   "grid": {"N": 1}}, "parameter W"),
                 ({"designs": {"a": {"blif": "a.blif", "top": "a"}}, "grid": {"N": 1}},
                  "'top' belongs to a Verilog design"),
                 (dict(config(N=["2"])), "grid.N: '2' is not an integer"),
                 (dict(config(N=[1], options={"x y": ""})), "option set name 'x y'"),
                 (dict(config(N=[1], I=["N/2"])), "only integers, N, K"),
                 (dict(config(N=[1], I=[])), "grid.I needs at least one value"),
                 (dict(config(N=[1], I=[20, 30])), "the grid leaves no point to run"),
                 (dict(config(N=[1]), lut_sizes=[8]), "8 is not a LUT size from 2 to 7"),
                 ({"designs": {"a": "a.blif"}}, "'grid' must give at least N"),
                 (dict(config(N=[1]), baseline="fast"), "baseline 'fast' is not one of the option sets (base)")]
        for value, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(ConfigError) as caught:
                    expand(value)
                self.assertIn(message, str(caught.exception))


    def test_verilog_design_options(self):
        value = {"base_dir": "/r", "design_dir": "d", "grid": {"N": 1},
                 "designs": {"a": {"verilog": "a.sv", "top": "a", "lut_sizes": [4, 6],
                                   "read_flags": ["-sv", "-I", "inc", "-DW", "-D", "X=2"],
                                   "parameters": {"W": 8, "INIT": "8'hF0"}, "script": "s.ys"}}}
        designs, lut_sizes, points, _ = expand(value)
        self.assertEqual(designs[0]["read_flags"], {"flags": ["-sv"], "include_dirs": ["/r/d/inc"],
                                                    "defines": [["W", None], ["X", "2"]]})
        self.assertEqual(designs[0]["parameters"], [["W", "8"], ["INIT", "8'hF0"]])
        self.assertEqual((designs[0]["sources"], designs[0]["script"]), (["/r/d/a.sv"], "/r/d/s.ys"))
        self.assertEqual((lut_sizes, [p["lut_size"] for p in points]), ([4, 6], [4, 6]))

    def test_a_point_is_known_by_every_setting(self):
        # Dropping the activity file, changing an option or the proof gives another digest.
        base = dict(config(N=[2]), designs={"a": {"blif": "a.blif", "activity": "a.act"}})
        variants = [dict(base, designs={"a": {"blif": "a.blif"}}),
                    dict(base, grid={"N": [2], "options": {"base": "-alpha 0.5"}}),
                    dict(base, prove=True)]
        digest = expand(base)[2][0]["digest"]
        for variant in variants:
            with self.subTest(variant=variant):
                self.assertNotEqual(expand(variant)[2][0]["digest"], digest)
        self.assertEqual(expand(copy.deepcopy(base))[2][0]["digest"], digest)


@unittest.skipIf(config_schema is None, SCHEMA_MISSING if config_schema is None else "")
class SchemaTest(unittest.TestCase):
    def shipped(self):
        with open(SHIPPED, encoding="utf-8") as source:
            return yaml.safe_load(source)

    def refused(self, value):
        with self.assertRaises(ConfigError) as caught:
            config_schema.check(value)
        return str(caught.exception)

    def test_the_shipped_config_passes(self):
        config_schema.check(self.shipped())

    def test_typos_and_bad_values_are_errors(self):
        shipped = self.shipped()
        counter = shipped["designs"]["counter3"]

        def changed(**keys):
            value = copy.deepcopy(shipped)
            value.update(keys)
            return value

        without_grid = changed(gird=shipped["grid"])
        del without_grid["grid"]
        cases = [
            (without_grid, "gird: unknown key 'gird'; did you mean 'grid'?"),
            (changed(grid={}), "grid.N: is missing"),
            (changed(desings=shipped["designs"]), "desings: unknown key 'desings'; did you mean 'designs'?"),
            (changed(grid={"N": [1], "inputs": [4]}), "grid.inputs: unknown key 'inputs'; did you mean 'I'"),
            (changed(lut_size=4), "lut_size: unknown key 'lut_size'; did you mean 'lut_sizes'?"),
            (changed(designs={"c": {"blif": counter["blif"], "activty": "c.act"}}),
             "designs.c.activty: unknown key 'activty'; did you mean 'activity'?"),
            (changed(grid={"N": [1], "I": []}), "grid.I: [] must be an integer, a rule"),
            (changed(lut_sizes=[4, 8]), "lut_sizes.1: 8 must be a LUT size from 2 to 7"),
            (changed(designs={"c": {"blif": "c.blif", "lut_sizes": 1}}), "designs.c.lut_sizes: 1 must be a LUT size"),
            (changed(designs={"ok\n": "c.blif"}), "designs: 'ok\\n' may hold only"),
            (changed(prove={"time_limt": 5}), "prove.time_limt: unknown key 'time_limt'; did you mean 'time_limit'?"),
            (changed(time_limit=0), "time_limit: 0 must be a number of seconds above 0"),
        ]
        for value, message in cases:
            with self.subTest(message=message):
                self.assertIn(message, self.refused(value))

    def test_yaml_aliases_are_refused_before_they_expand(self):
        # Nine levels of nine aliases each: a few hundred bytes standing for 9**9 strings.
        lines = ["a0: &a0 [x, x, x, x, x, x, x, x, x]"]
        for level in range(1, 10):
            lines.append(f"a{level}: &a{level} [" + ", ".join([f"*a{level - 1}"] * 9) + "]")
        bomb = "\n".join(lines) + "\ndesigns: {a: a.blif}\ngrid: {N: 1, options: {base: *a9}}\n"
        with tempfile.NamedTemporaryFile("w", suffix=".yaml", delete=False) as out:
            out.write(bomb)
        try:
            with self.assertRaises(ConfigError) as caught:
                config_schema.refuse_aliases_in_file(out.name)
            self.assertIn(":2: YAML aliases (*a0) are not accepted", str(caught.exception))
        finally:
            os.remove(out.name)
        # The same values read by any other means are refused as shared, not walked.
        self.assertIn("a YAML alias", self.refused(yaml.safe_load(bomb)))


class JobsTest(unittest.TestCase):
    def setUp(self):
        self.out = tempfile.mkdtemp()
        self.value = config(N=[1, 2, 4], I=["N*K", "2*N+2"])

    def tearDown(self):
        import shutil
        shutil.rmtree(self.out)

    def test_jobs_keep_the_order_and_fit_their_budget(self):
        designs, _, points, _ = expand(self.value)
        # On a cluster: by the config's budget of points (or of estimated seconds).
        jobs = point_jobs.group(points, designs, {"jobs": {"points": 4}})
        self.assertEqual([(name, len(job)) for name, job in jobs],
                         [("0000", 4), ("0001", 4), ("0002", 2)])
        self.assertEqual([p for _, job in jobs for p in job], points)
        self.assertEqual(len(point_jobs.group(points, designs, {"jobs": {"seconds": 0.001}})),
                         len(points))
        # Locally: a job per core, of about the same size, never more jobs than points.
        for cores, sizes in ((2, [5, 5]), (3, [4, 3, 3]), (16, [1] * 10)):
            with self.subTest(cores=cores):
                jobs = point_jobs.group(points, designs, {}, cores)
                self.assertEqual([len(job) for _, job in jobs], sizes)
                self.assertEqual([p for _, job in jobs for p in job], points)

    def finish(self, points, status="ok"):
        for point in points:
            directory = point_jobs.point_dir(self.out, point)
            os.makedirs(directory, exist_ok=True)
            with open(os.path.join(directory, "status.json"), "w", encoding="utf-8") as out:
                json.dump({"status": status, "digest": point["digest"], "settings": point["settings"]}, out)

    def record(self, name, points, status="ok"):
        path = point_jobs.job_record_path(self.out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            json.dump({"points": [point_jobs.record_entry(p, status) for p in points]}, out)
        return path

    def test_planning_keeps_finished_jobs_and_redoes_lost_points(self):
        designs, _, points, _ = expand(self.value)
        jobs = point_jobs.group(points, designs, {"jobs": {"points": 5}})
        self.finish(points)
        records = [self.record(name, job) for name, job in jobs]
        self.assertEqual(point_jobs.plan(self.out, jobs, False, False), [])
        self.assertTrue(all(os.path.exists(r) for r in records))
        os.remove(os.path.join(point_jobs.point_dir(self.out, jobs[1][1][0]), "status.json"))
        self.assertEqual(point_jobs.plan(self.out, jobs, False, False), [])
        self.assertEqual([os.path.exists(r) for r in records], [True, False])

    def test_other_settings_are_refused_unless_overwrite(self):
        designs, _, points, _ = expand(self.value)
        jobs = point_jobs.group(points, designs, {"jobs": {"points": 5}})
        self.finish(points)
        changed_value = dict(self.value, grid=dict(self.value["grid"], options={"base": "-alpha 0.5"}))
        designs, _, new_points, _ = expand(changed_value)
        new_jobs = point_jobs.group(new_points, designs, {"jobs": {"points": 5}})
        changed = point_jobs.plan(self.out, new_jobs, False, False)
        self.assertEqual(len(changed), len(points))
        self.assertEqual(changed[0], ("a/k4/base/n1_i4_q1", 'options [] -> ["-alpha", "0.5"]'))
        self.assertTrue(all(os.path.exists(os.path.join(point_jobs.point_dir(self.out, p), "status.json"))
                            for p in points))
        self.assertEqual(point_jobs.plan(self.out, new_jobs, False, True), [])
        self.assertFalse(any(os.path.exists(os.path.join(point_jobs.point_dir(self.out, p), "status.json"))
                             for p in points))

    def test_retry_failed_forgets_failed_points_only(self):
        designs, _, points, _ = expand(self.value)
        jobs = point_jobs.group(points, designs, {"jobs": {"points": 5}})
        self.finish(points[:3], "failed")
        self.finish(points[3:])
        self.record(jobs[0][0], jobs[0][1], "failed")
        self.assertEqual(point_jobs.plan(self.out, jobs, True, False), [])
        left = [os.path.exists(os.path.join(point_jobs.point_dir(self.out, p), "status.json")) for p in points]
        self.assertEqual(left, [False] * 3 + [True] * (len(points) - 3))


if __name__ == "__main__":
    unittest.main()
