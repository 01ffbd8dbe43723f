#!/usr/bin/env python3
"""Draws the study's figures from results.csv, each as SVG and PNG, and lists them in plots.json.

  summary_METRIC   the main figures: for each metric, its geometric mean over the designs against
                   N (line) with the designs' minimum and maximum (band), a line style per option
                   set, a panel per I rule (and per K and Q where the grid has several)
  relative         with two or more option sets: each metric as a ratio to the baseline option
                   set, design by design, its geometric mean and range over the designs
  design_NAME      one design: every metric against N, a colour per I rule, a line style per
                   option set
  run_time         ploxen's wall time against LUTs, log-log, with the fitted slope

A point that several I rules give lies on the curve of each; when the grid has rules such as
2*N+2, the fixed I values are left out of the curves against N (a fixed I is no family of
architectures across N). Legends sit outside the axes. text-boxes.json holds, for each figure,
the box of every text drawn, of every axes and of every legend, in pixels, so that a test can
prove that none overlaps another.

The files depend only on the CSV's values: SVG ids come from a fixed salt and neither format
carries a date (the time figures differ between runs as the times do).

  usage: plots.py [--baseline OPTION_SET] [--jobs COUNT] results.csv OUT_DIR
"""

import argparse
import json
import math
import multiprocessing
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.lines import Line2D  # noqa: E402
from matplotlib.transforms import Bbox  # noqa: E402
from matplotlib.ticker import MaxNLocator  # noqa: E402
from matplotlib.text import Text  # noqa: E402

import summary  # noqa: E402

matplotlib.rcParams["svg.hashsalt"] = "ploxen-explore"
matplotlib.rcParams["font.size"] = 9
SVG_METADATA = {"Date": None, "Creator": None}
PNG_METADATA = {"Software": None}
# Line styles with markers, so that option sets differ in print and for readers who do not
# tell colours apart; after these, the combinations repeat with another colour.
STYLES = [("-", "o"), ("--", "s"), (":", "^"), ("-.", "D"), ((0, (5, 1, 1, 1, 1, 1)), "v"),
          ((0, (1, 3)), "P"), ((0, (8, 3)), "X")]
N_LABEL = "N (logic blocks per cluster)"
FIGURE_METRICS = [summary.METRIC_BY_KEY[key] for key in summary.FIGURE_ORDER]
# The figures of one design and the comparison leave the time out: without it they are the
# same bytes however and wherever the points ran.
STEADY_METRICS = [metric for metric in FIGURE_METRICS if metric.key != "time"]


def colours(count):
    name = "tab10" if count <= 10 else "tab20" if count <= 20 else "viridis"
    cmap = plt.get_cmap(name)
    if name == "viridis":
        return [cmap(i / max(1, count - 1)) for i in range(count)]
    return [cmap(i) for i in range(count)]


def option_style(index, palette):
    line, marker = STYLES[index % len(STYLES)]
    return {"linestyle": line, "marker": marker, "color": palette[index % len(palette)]}


class Series:
    """Which curves a point lies on: its I rules (or I value), and K and Q where they vary."""

    def __init__(self, rows):
        self.rules = "I_rule" in (rows[0] if rows else {})
        self.has_rules = self.rules and any(not rule.isdigit() for row in rows
                                            for rule in row["I_rule"].split())
        self.several_q = len({row["Q"] for row in rows}) > 1
        self.of_point = {}
        for row in rows:
            labels = self.of_point.setdefault(summary.point_of(row), [])
            for label in self.i_labels(row):
                if label not in labels:
                    labels.append(label)
        self.labels = summary.ordered(label for labels in self.of_point.values() for label in labels)
        self.ns = sorted({float(row["N"]) for row in rows if summary.number(row["N"]) is not None})

    def i_labels(self, row):
        rules = (row["I_rule"].split() if self.rules else []) or [row["I"]]
        rules = [rule for rule in rules if not (self.has_rules and rule.isdigit())]
        q = f", Q={row.get('Q_rule') or row['Q']}" if self.several_q else ""
        return [f"I={rule}{q}" for rule in rules]


def ks_of(rows):
    return sorted(summary.ordered(row["K"] for row in rows), key=summary.numeric_key)


def grid_of(count, width=3.4, height=2.7, columns=4, sharey=True):
    columns = max(1, min(columns, count))
    lines = max(1, math.ceil(count / columns))
    figure, axes = plt.subplots(lines, columns, figsize=(width * columns + 1.8, height * lines + 0.6),
                                squeeze=False, sharex=True, sharey=sharey, constrained_layout=True)
    flat = [ax for line in axes for ax in line]
    for ax in flat[count:]:
        ax.set_visible(False)
    # A hidden panel's neighbour above keeps its x tick labels.
    for index in range(count, len(flat)):
        if index - columns >= 0:
            flat[index - columns].xaxis.set_tick_params(labelbottom=True)
    return figure, flat[:count]


def upper_first(text):
    return text[:1].upper() + text[1:]


def finish_axes(ax, ns, ylabel=None, log=False):
    if log:
        ax.set_yscale("log")
    if 0 < len(ns) <= 9:
        ax.set_xticks(ns)
    else:
        ax.xaxis.set_major_locator(MaxNLocator(nbins=6, integer=True))
    if not log:
        ax.yaxis.set_major_locator(MaxNLocator(nbins=6))
    ax.grid(True, linewidth=0.3)
    ax.set_xlabel(N_LABEL)
    if ylabel:
        ax.set_ylabel(ylabel)


def label_outer(axes):
    """Axis labels only on the outer panels of a shared grid: inner ones would repeat them."""
    columns = axes[0].get_subplotspec().get_gridspec().ncols if axes else 1
    for index, ax in enumerate(axes):
        if index % columns:
            ax.set_ylabel("")
        if index + columns < len(axes):
            ax.set_xlabel("")


def curve(ax, points, style, label, band=True):
    points = sorted(points)
    xs = [p[0] for p in points]
    # A dozen markers at most: they tell the line styles apart, more would hide the line.
    ax.plot(xs, [p[1] for p in points], markersize=3.5, linewidth=1.3, label=label,
            markevery=max(1, len(points) // 12), **style)
    if band and len(points) > 0:
        ax.fill_between(xs, [p[2] for p in points], [p[3] for p in points], color=style["color"],
                        alpha=0.15, linewidth=0)


def panels_of(rows, series):
    return [(k, label) for k in ks_of(rows) for label in series.labels
            if any(p[0] == k and label in labels for p, labels in series.of_point.items())]


def summary_points(entries, series, k, label, options, metric, kind="value"):
    points = []
    for entry in entries:
        point = tuple(entry["point"][key] for key in summary.POINT_KEYS)
        stats = entry["metrics"][metric.key][kind]
        if (point[0] == k and entry["options"] == options and label in series.of_point.get(point, [])
                and stats["geomean"] is not None):
            points.append((float(point[1]), stats["geomean"], stats["min"], stats["max"]))
    return points


def summary_figure(rows, entries, series, metric, sets):
    panels = panels_of(rows, series)
    figure, axes = grid_of(max(1, len(panels)))
    palette = colours(len(sets))
    for ax, (k, label) in zip(axes, panels):
        for index, options in enumerate(sets):
            points = summary_points(entries, series, k, label, options, metric)
            if points:
                curve(ax, points, option_style(index, palette), options)
        ax.set_title(f"K={k}, {label}")
        finish_axes(ax, series.ns, metric.axis_label(), metric.log)
    label_outer(axes)
    if not panels:
        axes[0].text(0.5, 0.5, "no successful points", ha="center", va="center",
                     transform=axes[0].transAxes)
    handles = [Line2D([], [], **option_style(i, palette)) for i in range(len(sets))]
    figure.legend(handles, sets, title="option set", loc="upper left", bbox_to_anchor=(1.0, 1.0))
    # On a figure of one or two panels the title takes two lines: on one it would reach past
    # the figure's edge into the legend.
    gap = " " if len(panels) > 2 else "\n"
    figure.suptitle(f"{upper_first(metric.label)}: geometric mean over designs (line),{gap}"
                    f"minimum to maximum (band)")
    return figure


def colour_keys(ks, series):
    """The curves a colour stands for: an I rule, and its K where there are several."""
    return [(k, label, f"K={k}, {label}" if len(ks) > 1 else label) for k in ks for label in series.labels]


def relative_figure(rows, entries, series, sets, baseline):
    others = [options for options in sets if options != baseline]
    keys = colour_keys(ks_of(rows), series)
    figure, axes = grid_of(len(STEADY_METRICS), columns=3, sharey=False)
    palette = colours(len(keys))
    for ax, metric in zip(axes, STEADY_METRICS):
        ax.axhline(1.0, color="0.4", linewidth=0.8)
        for o_index, options in enumerate(others):
            for c_index, (k, label, _) in enumerate(keys):
                points = summary_points(entries, series, k, label, options, metric, "relative")
                if points:
                    curve(ax, points, dict(option_style(o_index, palette), color=palette[c_index]), None)
        ax.set_title(metric.axis_label())
        finish_axes(ax, series.ns, f"ratio to {baseline}")
    label_outer(axes)
    add_key_legends(figure, [key[2] for key in keys], palette, others, "option set")
    figure.suptitle(f"Each design against the baseline option set '{baseline}': "
                    "geometric mean of the ratios (line), minimum to maximum (band)")
    return figure


def add_key_legends(figure, labels, palette, sets, style_title):
    """A colour key and a line-style key, one under the other outside the axes, instead of one
    entry per curve: two short lists stay readable where their product would not."""
    colour_handles = [Line2D([], [], color=palette[i % len(palette)], linewidth=2)
                      for i in range(len(labels))]
    first = figure.legend(colour_handles, labels, title="I rule", loc="upper left",
                          bbox_to_anchor=(1.0, 1.0))
    below = first.get_window_extent(figure.canvas.get_renderer()).y0 / figure.bbox.height - 0.03
    style_handles = [Line2D([], [], **option_style(i, ["0.25"])) for i in range(len(sets))]
    figure.legend(style_handles, sets, title=style_title, loc="upper left", bbox_to_anchor=(1.0, below))


def design_points(own, options, k, label, series, metric):
    return [(float(row["N"]), value, value, value) for row in own
            if row["options"] == options and row["K"] == k
            and label in series.of_point[summary.point_of(row)]
            for value in [summary.scaled(metric, row)] if value is not None]


def design_figure(rows, design, series, sets):
    own = [row for row in rows if row["design"] == design and row["status"] == "ok"]
    keys = colour_keys(ks_of(own), series)
    figure, axes = grid_of(len(STEADY_METRICS), width=3.3, height=2.5, columns=3, sharey=False)
    palette = colours(len(keys))
    for ax, metric in zip(axes, STEADY_METRICS):
        for o_index, options in enumerate(sets):
            for c_index, (k, label, _) in enumerate(keys):
                points = design_points(own, options, k, label, series, metric)
                if points:
                    style = dict(option_style(o_index, palette), color=palette[c_index])
                    curve(ax, points, style, None, band=False)
        ax.set_title(metric.axis_label())
        finish_axes(ax, series.ns)
    label_outer(axes)
    if not own:
        axes[0].text(0.5, 0.5, "no successful points", ha="center", va="center",
                     transform=axes[0].transAxes)
    add_key_legends(figure, [key[2] for key in keys], palette, sets, "option set")
    figure.suptitle(f"{design}: every point that packed")
    return figure


def fitted_slope(points):
    """Least-squares slope of log(time) against log(LUTs)."""
    logs = [(math.log10(x), math.log10(y)) for x, y in points if x > 0 and y > 0]
    if len({x for x, _ in logs}) < 2:
        return None, None
    mean_x = sum(x for x, _ in logs) / len(logs)
    mean_y = sum(y for _, y in logs) / len(logs)
    slope = sum((x - mean_x) * (y - mean_y) for x, y in logs) / sum((x - mean_x) ** 2 for x, _ in logs)
    return slope, mean_y - slope * mean_x


def run_time_figure(rows):
    figure, ax = plt.subplots(figsize=(6.5, 4.2), constrained_layout=True)
    points = sorted((luts, seconds) for row in rows if row["status"] == "ok"
                    for luts, seconds in [(summary.number(row.get("ploxen.netlist.luts")),
                                           summary.number(row.get("ploxen.time.wall_seconds")))]
                    if luts and seconds and luts > 0 and seconds > 0)
    title = "ploxen wall time against LUTs"
    if points:
        ax.loglog([p[0] for p in points], [p[1] for p in points], "o", markersize=3, label="points")
        slope, intercept = fitted_slope(points)
        if slope is not None:
            ends = [points[0][0], points[-1][0]]
            ax.loglog(ends, [10 ** (intercept + slope * math.log10(x)) for x in ends], "-",
                      label=f"fit: time ~ LUTs^{slope:.2f}")
            title += f" (fitted slope {slope:.2f})"
        ax.legend(loc="upper left", bbox_to_anchor=(1.02, 1.0))
    else:
        ax.text(0.5, 0.5, "no timed points", ha="center", va="center", transform=ax.transAxes)
    ax.set_xlabel("LUTs")
    ax.set_ylabel("wall time (s)")
    ax.grid(True, which="both", linewidth=0.3)
    ax.set_title(title)
    return figure


class TextRecorder:
    """Notes the window extent of every text as it is drawn, so that exactly what the reader
    sees is checked: tick labels matplotlib leaves out are not drawn and not noted."""

    def __init__(self):
        self.boxes, self.active = [], False
        original = Text.draw
        recorder = self

        def draw(text, renderer):
            original(text, renderer)
            if recorder.active and text.get_visible() and text.get_text().strip():
                box = text.get_window_extent(renderer)
                if box.width > 0 and box.height > 0:
                    recorder.boxes.append({"kind": "text", "text": text.get_text(),
                                           "box": rounded(box)})
        Text.draw = draw

    def measure(self, figure):
        self.boxes, self.active = [], True
        figure.canvas.draw()
        self.active = False
        renderer = figure.canvas.get_renderer()
        boxes = list(self.boxes)
        for ax in figure.axes:
            if ax.get_visible():
                boxes.append({"kind": "axes", "text": ax.get_title(),
                              "box": rounded(ax.get_window_extent(renderer))})
        for legend in figure.legends + [ax.get_legend() for ax in figure.axes if ax.get_legend()]:
            boxes.append({"kind": "legend", "text": legend.get_title().get_text(),
                          "box": rounded(legend.get_window_extent(renderer))})
        return boxes


def rounded(box):
    return [round(box.x0, 2), round(box.y0, 2), round(box.x1, 2), round(box.y1, 2)]


def save(figure, out_dir, name, recorder):
    """Writes the figure as SVG and PNG, cropped to what it draws, and returns its boxes."""
    boxes = recorder.measure(figure)
    # The layout is settled by the first draw; laying it out again for each file would only
    # take time (and could move what was measured).
    figure.set_layout_engine("none")
    # What was drawn is inside the boxes just measured (lines and bands are clipped to their
    # axes): their union, in inches, is the crop, without laying the figure out once more.
    crop = Bbox.union([Bbox.from_extents(*box["box"]) for box in boxes]).transformed(
        figure.dpi_scale_trans.inverted()).padded(0.1)
    for ext, metadata in (("svg", SVG_METADATA), ("png", PNG_METADATA)):
        path = os.path.join(out_dir, f"{name}.{ext}")
        temporary = f"{path}.tmp.{ext}"
        figure.savefig(temporary, format=ext, metadata=metadata, dpi=100, bbox_inches=crop)
        os.replace(temporary, path)
    plt.close(figure)
    return boxes


def file_name(design, index):
    safe = design.replace("-", "").replace("_", "")
    return f"design_{design}" if safe.isascii() and safe.isalnum() else f"design_{index:03d}"


# What every figure is drawn from; set once before the figures are drawn, so that worker
# processes (forked) share it instead of receiving the rows with each figure.
STUDY = {}


def draw_one(job):
    name, kind, key = job
    rows, ok, entries, series, sets, baseline = (STUDY[k] for k in ("rows", "ok", "entries", "series",
                                                                    "sets", "baseline"))
    if kind == "summary":
        figure = summary_figure(ok, entries, series, summary.METRIC_BY_KEY[key], sets)
    elif kind == "relative":
        figure = relative_figure(ok, entries, series, sets, baseline)
    elif kind == "time":
        figure = run_time_figure(rows)
    else:
        figure = design_figure(rows, key, series, sets)
    return name, save(figure, STUDY["out_dir"], name, STUDY.setdefault("recorder", TextRecorder()))


def figure_list(rows, sets, baseline):
    """(name, kind, key) and the page's entry of every figure, in the page's order."""
    jobs, listed = [], []

    def add(name, kind, key, title, design=None):
        jobs.append((name, kind, key))
        listed.append({"name": name, "group": kind, "title": title, "design": design})

    for metric in FIGURE_METRICS:
        add(f"summary_{metric.key}", "summary", metric.key,
            f"{upper_first(metric.axis_label())} against N: geometric mean over designs, min–max band")
    if len(sets) > 1:
        add("relative", "relative", None, f"Each metric relative to the baseline option set '{baseline}'")
    add("run_time", "time", None, "ploxen wall time against LUTs (log-log)")
    for index, design in enumerate(summary.ordered(row["design"] for row in rows)):
        add(file_name(design, index), "design", design, f"{design}: each metric against N", design)
    return jobs, listed


def draw_all(rows, out_dir, baseline, workers):
    ok = [row for row in rows if row["status"] == "ok"]
    sets = summary.option_sets(rows)
    STUDY.update(rows=rows, ok=ok, entries=summary.summarise(rows, baseline), series=Series(ok),
                 sets=sets, baseline=baseline, out_dir=out_dir)
    jobs, listed = figure_list(rows, sets, baseline)
    if workers > 1 and len(jobs) > 1:
        with multiprocessing.get_context("fork").Pool(min(workers, len(jobs))) as pool:
            boxes = dict(pool.map(draw_one, jobs, chunksize=1))
    else:
        boxes = dict(map(draw_one, jobs))
    return listed, {name: boxes[name] for name, _, _ in jobs}


def write_json(path, value):
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        json.dump(value, out, indent=1, ensure_ascii=False)
        out.write("\n")
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser(description="The study's figures from results.csv.")
    parser.add_argument("results")
    parser.add_argument("out_dir")
    parser.add_argument("--baseline")
    parser.add_argument("--jobs", type=int, default=1, help="figures drawn at once")
    args = parser.parse_args()
    _, rows = summary.read_rows(args.results)
    try:
        baseline = summary.baseline_of(rows, args.baseline)
    except ValueError as error:
        sys.exit(f"plots.py: {error}")
    os.makedirs(args.out_dir, exist_ok=True)
    listed, boxes = draw_all(rows, args.out_dir, baseline, args.jobs)
    write_json(os.path.join(args.out_dir, "text-boxes.json"), boxes)
    write_json(os.path.join(args.out_dir, "plots.json"), {"baseline": baseline, "figures": listed})


if __name__ == "__main__":
    main()
