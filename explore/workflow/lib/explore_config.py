"""Reads an exploration config and expands it into designs, preparation jobs and grid points.

Everything here is a pure function of the config, so every Snakemake process (the one that plans
the run and each cluster job that runs one rule) derives the same points in the same order. The
config's shape is checked against the schema first (config_schema.py); this module checks what a
schema cannot say and turns every value a program will see into an argument, never into code.
"""

import ast
import hashlib
import json
import os
import re
import shutil

NAME_PATTERN = re.compile(r"[A-Za-z0-9_-]+")
# A Verilog module, parameter or macro name as yosys is handed it (no escaped identifiers).
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_$]*")
# A parameter value: a decimal integer or a sized or based Verilog constant.
PARAMETER_VALUE = re.compile(r"-?[0-9]+|[0-9]*'[sS]?[bBoOdDhH][0-9a-fA-FxXzZ_?]+")
DEFINE_VALUE = re.compile(r"[A-Za-z0-9_.+-]*")
LUT_SIZES = range(2, 8)


class ConfigError(Exception):
    pass


def _name(value, what):
    text = str(value)
    # fullmatch: a pattern ending in $ would let a final newline through.
    if not NAME_PATTERN.fullmatch(text):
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
    """Files are named relative to base_dir (default: where snakemake runs)."""
    return os.path.normpath(os.path.join(str(config.get("base_dir", ".")), str(path)))


def in_design_dir(config, path):
    """Design files are named relative to design_dir, itself relative to base_dir."""
    return os.path.normpath(os.path.join(in_base(config, config.get("design_dir", ".")), str(path)))


# read_verilog options that take no value and change only how the files are read.
PLAIN_READ_FLAGS = {"-sv", "-formal", "-nolatches", "-nomem2reg", "-mem2reg", "-nomeminit",
                    "-noblackbox", "-lib", "-noautowire", "-noopt", "-icells", "-pwires",
                    "-nooverwrite", "-overwrite", "-defer", "-specify", "-nodpi", "-noassert",
                    "-noassume", "-norestrict", "-assume-asserts", "-assert-assumes"}


def _define(text, where):
    name, _, value = text.partition("=")
    if not IDENTIFIER.fullmatch(name) or not DEFINE_VALUE.fullmatch(value):
        raise ConfigError(f"{where}: '-D{text}' must be -DNAME or -DNAME=VALUE with NAME an "
                          "identifier and VALUE letters, digits and _ . + -")
    return [name, value if "=" in text else None]


def read_flags(config, flags, where):
    """read_verilog's options as data: plain flags, include directories and defines. They reach
    yosys through fixed names (directories by symbolic link), so no value is ever script text."""
    result = {"flags": [], "include_dirs": [], "defines": []}
    words = list(flags)
    while words:
        word = str(words.pop(0))
        if word in PLAIN_READ_FLAGS:
            result["flags"].append(word)
        elif word in ("-I", "-D"):
            if not words:
                raise ConfigError(f"{where}: '{word}' needs a value after it")
            words.insert(0, word + str(words.pop(0)))
        elif word.startswith("-I"):
            result["include_dirs"].append(in_design_dir(config, word[2:]))
        elif word.startswith("-D"):
            result["defines"].append(_define(word[2:], where))
        else:
            raise ConfigError(f"{where}: '{word}' is not one of -I DIR, -D NAME[=VALUE] or "
                              f"{', '.join(sorted(PLAIN_READ_FLAGS))}")
    return result


def read_parameters(parameters, where):
    result = []
    for name, value in parameters.items():
        text = str(value).lower() if isinstance(value, bool) else str(value)
        if not IDENTIFIER.fullmatch(str(name)) or isinstance(value, bool) \
                or not PARAMETER_VALUE.fullmatch(text):
            raise ConfigError(f"{where}: parameter {name}: {value!r} must be an integer or a "
                              "Verilog constant such as 8'hff, under an identifier")
        result.append([str(name), text])
    return result


def _lut_sizes(value, where):
    sizes = _int_list(value, where)
    for k in sizes:
        if k not in LUT_SIZES:
            raise ConfigError(f"{where}: {k} is not a LUT size from 2 to 7")
    return sizes


def _verilog(config, name, entry, design):
    files = entry["verilog"] if isinstance(entry["verilog"], list) else [entry["verilog"]]
    if "top" not in entry:
        raise ConfigError(f"design {name}: a Verilog design needs its 'top' module")
    top = str(entry["top"])
    if not IDENTIFIER.fullmatch(top):
        raise ConfigError(f"design {name}: top '{top}' is not a module name (letters, digits, "
                          "'_' and '$', not starting with a digit)")
    design.update(kind="verilog", sources=[in_design_dir(config, f) for f in files], top=top,
                  read_flags=read_flags(config, entry.get("read_flags", []), f"design {name}"),
                  parameters=read_parameters(entry.get("parameters", {}), f"design {name}"),
                  script=in_design_dir(config, entry["script"]) if "script" in entry else None)


def read_designs(config):
    designs = config.get("designs")
    if not isinstance(designs, dict) or not designs:
        raise ConfigError("'designs' must map design names to a Verilog or BLIF file")
    default_sizes = _lut_sizes(config.get("lut_sizes", [4]), "lut_sizes")
    result = []
    for name, entry in designs.items():
        name = _name(name, "design name")
        if isinstance(entry, str):
            entry = {"blif": entry}
        if not isinstance(entry, dict):
            raise ConfigError(f"design {name}: give 'verilog' and 'top', or 'blif'")
        if ("verilog" in entry) == ("blif" in entry):
            raise ConfigError(f"design {name}: give exactly one of 'verilog' and 'blif'")
        design = {"name": name, "activity": None, "top": None, "read_flags": None,
                  "parameters": None, "script": None,
                  "lut_sizes": _lut_sizes(entry["lut_sizes"], f"design {name}: lut_sizes")
                  if "lut_sizes" in entry else default_sizes,
                  "time_limit": entry.get("time_limit", config.get("prepare_time_limit", 600))}
        if "verilog" in entry:
            _verilog(config, name, entry, design)
        else:
            for key in ("top", "read_flags", "parameters", "script"):
                if key in entry:
                    raise ConfigError(f"design {name}: '{key}' belongs to a Verilog design")
            design.update(kind="blif", sources=[in_design_dir(config, entry["blif"])])
        if entry.get("activity") is not None:
            design["activity"] = in_design_dir(config, entry["activity"])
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


def proof_settings(config):
    """prove: true/false, or {time_limit: S}; the limit applies to ABC's check alone."""
    prove = config.get("prove", False)
    if isinstance(prove, dict):
        return {"enabled": prove.get("enabled", True), "time_limit": prove.get("time_limit", 600)}
    return {"enabled": bool(prove), "time_limit": 600}


def _rules(grid, key, default):
    rules = grid.get(key, default)
    rules = rules if isinstance(rules, list) else [rules]
    if not rules:
        raise ConfigError(f"grid.{key} needs at least one value")
    return rules


DESIGN_SETTINGS = ("kind", "sources", "top", "read_flags", "parameters", "script", "activity")


def point_settings(design, k, options, n, i, q, prove):
    """Everything a point's results depend on that the config says, and its digest: a finished
    point whose digest differs was made with other settings."""
    settings = {key: design[key] for key in DESIGN_SETTINGS}
    settings.update(K=k, N=n, I=i, Q=q, options=options, prove=prove)
    text = json.dumps(settings, sort_keys=True, separators=(",", ":"))
    return settings, hashlib.sha1(text.encode("utf-8")).hexdigest()[:16]


def expand(config):
    """Designs, LUT sizes and the grid points, each point with the values it runs with.

    Points whose I or Q break the architecture rules (K <= I <= N*K, 1 <= Q <= N) are left out
    (`skipped` says which and why); a point that several I rules give is run once and lists them.
    A grid that leaves no point at all is an error.
    """
    designs = read_designs(config)
    grid = config.get("grid")
    if not isinstance(grid, dict) or "N" not in grid:
        raise ConfigError("'grid' must give at least N, the cluster sizes")
    cluster_sizes = _int_list(grid["N"], "grid.N")
    input_rules, clock_rules = _rules(grid, "I", ["N*K"]), _rules(grid, "Q", [1])
    option_sets = read_option_sets(grid)
    baseline = config.get("baseline")
    if baseline is not None and baseline not in [name for name, _ in option_sets]:
        raise ConfigError(f"baseline '{baseline}' is not one of the option sets "
                          f"({', '.join(name for name, _ in option_sets)})")
    prove = proof_settings(config)["enabled"]
    points, skipped, seen = [], [], {}
    for design in designs:
        for k in design["lut_sizes"]:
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
                            settings, digest = point_settings(design, k, opt_args, n, i, q, prove)
                            points.append({"id": point_id, "design": design["name"], "lut_size": k,
                                           "options_name": opt_name, "options": opt_args,
                                           "cluster_size": n, "inputs_per_cluster": i,
                                           "clocks_per_cluster": q, "I_rules": [str(i_rule)],
                                           "Q_rule": str(q_rule), "settings": settings,
                                           "digest": digest})
                            seen[point_id] = points[-1]
    if not points:
        first = f" (the first: {skipped[0]})" if skipped else ""
        raise ConfigError(f"the grid leaves no point to run{first}")
    lut_sizes = sorted({k for design in designs for k in design["lut_sizes"]})
    return designs, lut_sizes, points, skipped
