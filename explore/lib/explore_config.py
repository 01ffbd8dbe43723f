"""Reads an exploration config and expands it into designs, preparation jobs and grid points.

Everything here is a pure function of the config, so every Snakemake process (the one that plans
the run and each cluster job that runs one rule) derives the same points in the same order.
"""

import ast
import os
import re
import shutil

NAME_PATTERN = re.compile(r"^[A-Za-z0-9_-]+$")


class ConfigError(Exception):
    pass


def _name(value, what):
    text = str(value)
    if not NAME_PATTERN.match(text):
        raise ConfigError(f"{what} '{text}' may hold only letters, digits, '_' and '-'")
    return text


def _int_list(values, what):
    if not isinstance(values, list):
        values = [values]
    if not values:
        raise ConfigError(f"{what} needs at least one value")
    for v in values:
        if isinstance(v, bool) or not isinstance(v, int):
            raise ConfigError(f"{what}: '{v}' is not an integer")
    return values


# --- rules such as 2*N+2 ---------------------------------------------------------------------

_ALLOWED_BINOPS = {
    ast.Add: lambda a, b: a + b,
    ast.Sub: lambda a, b: a - b,
    ast.Mult: lambda a, b: a * b,
    ast.FloorDiv: lambda a, b: a // b,
    ast.Mod: lambda a, b: a % b,
}


def _evaluate(node, names, text):
    if isinstance(node, ast.Expression):
        return _evaluate(node.body, names, text)
    if isinstance(node, ast.Constant) and isinstance(node.value, int) and not isinstance(node.value, bool):
        return node.value
    if isinstance(node, ast.Name) and node.id in names:
        return names[node.id]
    if isinstance(node, ast.BinOp) and type(node.op) in _ALLOWED_BINOPS:
        left = _evaluate(node.left, names, text)
        right = _evaluate(node.right, names, text)
        if isinstance(node.op, (ast.FloorDiv, ast.Mod)) and right == 0:
            raise ConfigError(f"rule '{text}' divides by zero")
        return _ALLOWED_BINOPS[type(node.op)](left, right)
    if isinstance(node, ast.UnaryOp) and isinstance(node.op, ast.USub):
        return -_evaluate(node.operand, names, text)
    if isinstance(node, ast.Call) and isinstance(node.func, ast.Name) and node.func.id in ("min", "max") \
            and node.args and not node.keywords:
        args = [_evaluate(a, names, text) for a in node.args]
        return min(args) if node.func.id == "min" else max(args)
    raise ConfigError(f"rule '{text}': only integers, N, K, + - * // %, min() and max() are allowed")


def evaluate_rule(rule, n, k):
    """An integer value, or a rule over N (cluster size) and K (LUT size) such as '2*N+2'."""
    if isinstance(rule, bool):
        raise ConfigError(f"'{rule}' is neither an integer nor a rule")
    if isinstance(rule, int):
        return rule
    text = str(rule)
    try:
        tree = ast.parse(text, mode="eval")
    except SyntaxError as error:
        raise ConfigError(f"rule '{text}' is not an expression: {error.msg}") from None
    return _evaluate(tree, {"N": n, "K": k}, text)


# --- programs --------------------------------------------------------------------------------

def find_programs(config):
    """Program paths: each from its own config value, else ploxen's from the build directory."""
    programs = config.get("programs") or {}
    build_dir = in_base(config, programs.get("build_dir", "build"))
    found = {}
    for key, default in (("ploxen", os.path.join(build_dir, "ploxen")),
                         ("ploxen_prep", os.path.join(build_dir, "ploxen-prep")),
                         ("ploxen_check", os.path.join(build_dir, "ploxen-check")),
                         ("yosys", "yosys"), ("abc", "berkeley-abc")):
        value = str(programs.get(key, default))
        if os.sep in value:
            value = os.path.abspath(in_base(config, value) if key in programs else value)
        else:
            value = shutil.which(value) or value
        found[key] = value
    return found


# --- designs and the grid --------------------------------------------------------------------

def in_base(config, path):
    """Design files are named relative to base_dir (default: where snakemake runs)."""
    return os.path.normpath(os.path.join(str(config.get("base_dir", ".")), str(path)))


def read_designs(config):
    designs = config.get("designs")
    if not isinstance(designs, dict) or not designs:
        raise ConfigError("'designs' must map design names to a Verilog or BLIF file")
    result = []
    for name, entry in designs.items():
        name = _name(name, "design name")
        if isinstance(entry, str):
            entry = {"blif": entry}
        if not isinstance(entry, dict):
            raise ConfigError(f"design {name}: give 'verilog' and 'top', or 'blif'")
        if ("verilog" in entry) == ("blif" in entry):
            raise ConfigError(f"design {name}: give exactly one of 'verilog' and 'blif'")
        design = {"name": name, "activity": entry.get("activity")}
        if "verilog" in entry:
            files = entry["verilog"] if isinstance(entry["verilog"], list) else [entry["verilog"]]
            if "top" not in entry:
                raise ConfigError(f"design {name}: a Verilog design needs its 'top' module")
            design.update(kind="verilog", sources=[in_base(config, f) for f in files],
                          top=str(entry["top"]))
        else:
            design.update(kind="blif", sources=[in_base(config, entry["blif"])])
        if design["activity"] is not None:
            design["activity"] = in_base(config, design["activity"])
        result.append(design)
    return result


def read_option_sets(grid):
    options = grid.get("options", {"base": ""})
    if isinstance(options, str):
        options = {"base": options}
    if not isinstance(options, dict) or not options:
        raise ConfigError("'grid.options' must map names to ploxen options (a string or a list)")
    result = []
    for name, value in options.items():
        if value is None:
            value = []
        if isinstance(value, str):
            value = value.split()
        result.append((_name(name, "option set name"), [str(v) for v in value]))
    return result


def expand(config):
    """Designs, LUT sizes and the grid points, each point with the values it runs with.

    Points whose I or Q break the architecture rules (K <= I <= N*K, 1 <= Q <= N) are left out
    (`skipped` says which and why); a point that several I rules give is run once and lists them.
    """
    designs = read_designs(config)
    lut_sizes = _int_list(config.get("lut_sizes", [4]), "lut_sizes")
    grid = config.get("grid") or {}
    cluster_sizes = _int_list(grid.get("N", [1]), "grid.N")
    input_rules = grid.get("I", ["N*K"])
    input_rules = input_rules if isinstance(input_rules, list) else [input_rules]
    clock_rules = grid.get("Q", [1])
    clock_rules = clock_rules if isinstance(clock_rules, list) else [clock_rules]
    option_sets = read_option_sets(grid)
    points, skipped, seen = [], [], {}
    for design in designs:
        for k in lut_sizes:
            for opt_name, opt_args in option_sets:
                for n in cluster_sizes:
                    for i_rule in input_rules:
                        for q_rule in clock_rules:
                            i = evaluate_rule(i_rule, n, k)
                            q = evaluate_rule(q_rule, n, k)
                            where = f"{design['name']} K={k} N={n} I={i} Q={q} ({opt_name})"
                            if not k <= i <= n * k:
                                skipped.append(f"{where}: I must lie between K and N*K")
                                continue
                            if not 1 <= q <= n:
                                skipped.append(f"{where}: Q must lie between 1 and N")
                                continue
                            point_id = f"{design['name']}/k{k}/{opt_name}/n{n}_i{i}_q{q}"
                            if point_id in seen:
                                # One run serves every rule that gives it; the plots draw it
                                # on each of their lines.
                                rules = seen[point_id]["I_rules"]
                                if str(i_rule) not in rules:
                                    rules.append(str(i_rule))
                                continue
                            points.append({"id": point_id, "design": design["name"], "lut_size": k,
                                           "options_name": opt_name, "options": opt_args,
                                           "cluster_size": n, "inputs_per_cluster": i,
                                           "clocks_per_cluster": q, "I_rules": [str(i_rule)],
                                           "Q_rule": str(q_rule)})
                            seen[point_id] = points[-1]
    return designs, lut_sizes, points, skipped
