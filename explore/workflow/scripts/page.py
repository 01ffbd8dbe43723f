#!/usr/bin/env python3
"""Writes the study's page, index.html in the results directory: what a reader wants first at
the top (how many points packed, the summary figures across designs), then the figures relative
to the baseline, the summary table, the table of every point, one figure per design and the run
time.

The two tables are drawn by the page's own script from data written into the page (no network,
no library): a click on a column's name sorts by it, the box under it filters it (text: the
rows that contain it; numbers also `>= 0.9`, `< 5`, `= 8`, `4..8`), and a row's ▸ shows every
column of the CSV behind it. Each point's row links to its directory (logs and files). The
figures are the SVG files beside the page, each a link to itself at full size and to its PNG.

A script notes any error of the page's scripts or images in the `data-page-errors` attribute of
<html>, and marks each figure `data-loaded="yes"` once the browser has decoded it.

  usage: page.py results.csv summary.csv PLOT_DIR index.html
"""

import argparse
import html
import json
import os
import urllib.parse

import summary

STYLE = """
body { font-family: sans-serif; margin: 1.2em 1.5em; color: #222; max-width: 1800px; }
h1 { font-size: 1.5em; margin: 0 0 .3em; }
h2 { font-size: 1.2em; margin: 1.6em 0 .4em; border-bottom: 1px solid #ccc; }
p.lead { font-size: 1.05em; margin: .2em 0 .6em; }
nav a { margin-right: 1em; }
.failed-note { color: #a00; }
figure { margin: 0 0 1.2em; }
figure img { max-width: 100%; height: auto; border: 1px solid #ddd; }
figcaption { font-size: .9em; color: #444; }
.hint { font-size: .85em; color: #555; margin: .3em 0; }
.table-box { overflow: auto; max-height: 38em; border: 1px solid #ccc; }
table { border-collapse: collapse; font-size: 12px; }
th, td { border: 1px solid #ddd; padding: 2px 6px; white-space: nowrap; }
thead th { position: sticky; background: #eee; z-index: 1; }
thead tr.names th { top: 0; cursor: pointer; user-select: none; }
thead tr.filters th { top: 1.6em; padding: 1px 2px; }
thead input { width: 6em; font-size: 11px; }
th[aria-sort=ascending]::after { content: " \\25B2"; }
th[aria-sort=descending]::after { content: " \\25BC"; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
tr.failed td { background: #fde8e8; }
td.more { cursor: pointer; color: #246; }
tr.raw td { background: #f7f7f7; white-space: normal; }
tr.raw dl { display: grid; grid-template-columns: max-content auto; gap: 0 1em; margin: .3em; }
tr.raw dt { color: #555; } tr.raw dd { margin: 0; font-family: monospace; }
.count { font-size: .9em; margin: .3em 0; }
.jump a { margin-right: .8em; }
.design-figures figure { display: inline-block; vertical-align: top; max-width: 48.5%; margin-right: 1%; }
"""

SCRIPT = r"""
(function () {
  var root = document.documentElement;
  function note(what) {
    root.dataset.pageErrors = (root.dataset.pageErrors || '') + String(what).slice(0, 200) + '; ';
  }
  window.addEventListener('error', function (event) {
    note(event.message || ('could not load ' + (event.target.src || event.target.tagName)));
  }, true);

  function marked(img) { img.dataset.loaded = img.naturalWidth > 0 ? 'yes' : 'no'; }
  function watchImages() {
    document.querySelectorAll('img.plot').forEach(function (img) {
      if (img.complete) { marked(img); } else { img.addEventListener('load', function () { marked(img); }); }
    });
  }

  // A filter: '>= x', '> x', '<= x', '< x', '= x' and 'a..b' on numbers, else the rows whose
  // text contains it (any case).
  function matcher(text, numeric) {
    text = text.trim();
    if (!text) { return null; }
    var m = numeric && /^(>=|<=|>|<|=)\s*(-?[0-9.eE+-]+)$/.exec(text);
    if (m) {
      var bound = parseFloat(m[2]), op = m[1];
      return function (cell) {
        var v = cell[1];
        if (v === null) { return false; }
        return op === '>=' ? v >= bound : op === '<=' ? v <= bound : op === '>' ? v > bound
          : op === '<' ? v < bound : v === bound;
      };
    }
    var r = numeric && /^(-?[0-9.eE+-]+)\s*\.\.\s*(-?[0-9.eE+-]+)$/.exec(text);
    if (r) {
      var low = parseFloat(r[1]), high = parseFloat(r[2]);
      return function (cell) { return cell[1] !== null && cell[1] >= low && cell[1] <= high; };
    }
    var needle = text.toLowerCase();
    return function (cell) { return cell[0].toLowerCase().indexOf(needle) >= 0; };
  }

  function compare(a, b, numeric) {
    if (numeric) {
      if (a[1] === null || b[1] === null) { return (a[1] === null) - (b[1] === null); }
      return a[1] - b[1];
    }
    return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0;
  }

  function Table(box, data) {
    this.box = box;
    this.data = data;
    this.filters = data.columns.map(function () { return null; });
    this.sortColumn = -1;
    this.descending = false;
    this.limit = 500;
    this.build();
    this.update();
  }

  Table.prototype.build = function () {
    var self = this, table = document.createElement('table'), head = table.createTHead();
    var names = head.insertRow(), filters = head.insertRow();
    names.className = 'names';
    filters.className = 'filters';
    names.appendChild(document.createElement('th'));
    filters.appendChild(document.createElement('th'));
    this.data.columns.forEach(function (column, index) {
      var th = document.createElement('th');
      th.textContent = column.label;
      th.title = column.title || column.label;
      th.dataset.column = index;
      th.addEventListener('click', function () { self.sortBy(index); });
      names.appendChild(th);
      var cell = document.createElement('th'), input = document.createElement('input');
      input.type = 'search';
      input.dataset.column = index;
      input.dataset.label = column.label;
      input.placeholder = column.numeric ? '>= 0' : 'text';
      input.addEventListener('input', function () {
        self.filters[index] = matcher(input.value, column.numeric);
        self.update();
      });
      cell.appendChild(input);
      filters.appendChild(cell);
    });
    this.body = table.createTBody();
    this.table = table;
    this.count = document.createElement('p');
    this.count.className = 'count';
    this.more = document.createElement('button');
    this.more.addEventListener('click', function () { self.limit = Infinity; self.update(); });
    var scroll = document.createElement('div');
    scroll.className = 'table-box';
    scroll.appendChild(table);
    this.box.appendChild(this.count);
    this.box.appendChild(scroll);
    this.box.appendChild(this.more);
  };

  Table.prototype.sortBy = function (index) {
    this.descending = this.sortColumn === index ? !this.descending : false;
    this.sortColumn = index;
    var self = this;
    this.table.querySelectorAll('tr.names th').forEach(function (th) {
      if (th.dataset.column === undefined) { return; }
      var on = Number(th.dataset.column) === index;
      if (on) { th.setAttribute('aria-sort', self.descending ? 'descending' : 'ascending'); }
      else { th.removeAttribute('aria-sort'); }
    });
    this.update();
  };

  Table.prototype.matching = function () {
    var filters = this.filters, rows = this.data.rows, order = [];
    for (var i = 0; i < rows.length; i++) {
      var keep = true;
      for (var c = 0; c < filters.length && keep; c++) {
        keep = !filters[c] || filters[c](rows[i].cells[c]);
      }
      if (keep) { order.push(i); }
    }
    if (this.sortColumn >= 0) {
      var column = this.sortColumn, numeric = this.data.columns[column].numeric;
      var sign = this.descending ? -1 : 1;
      order.sort(function (a, b) {
        var x = rows[a].cells[column], y = rows[b].cells[column];
        var blank = (x[0] === '') - (y[0] === '');
        // Blank cells go last whichever the direction; ties keep the CSV's order.
        return blank || sign * compare(x, y, numeric) || a - b;
      });
    }
    return order;
  };

  Table.prototype.update = function () {
    var order = this.matching(), shown = Math.min(order.length, this.limit);
    var body = document.createElement('tbody');
    for (var i = 0; i < shown; i++) { body.appendChild(this.row(order[i])); }
    this.table.replaceChild(body, this.body);
    this.body = body;
    this.table.dataset.matching = order.length;
    this.table.dataset.total = this.data.rows.length;
    this.count.textContent = order.length + ' of ' + this.data.rows.length + ' rows match' +
      (shown < order.length ? ', the first ' + shown + ' shown' : '');
    this.more.hidden = shown >= order.length;
    this.more.textContent = 'Show all ' + order.length + ' rows';
  };

  Table.prototype.row = function (index) {
    var self = this, item = this.data.rows[index], tr = document.createElement('tr');
    tr.dataset.index = index;
    if (item.failed) { tr.className = 'failed'; }
    var more = tr.insertCell();
    more.className = 'more';
    more.textContent = '\u25B8';
    more.title = 'every column of this row';
    more.addEventListener('click', function () { self.toggleRaw(tr, index); });
    this.data.columns.forEach(function (column, c) {
      var td = tr.insertCell(), cell = item.cells[c];
      if (column.numeric) { td.className = 'num'; }
      if (column.link && item.link) {
        var a = document.createElement('a');
        a.href = item.link;
        a.textContent = cell[0];
        td.appendChild(a);
      } else {
        td.textContent = cell[0];
      }
    });
    return tr;
  };

  Table.prototype.toggleRaw = function (tr, index) {
    var next = tr.nextSibling;
    if (next && next.classList.contains('raw')) { next.remove(); return; }
    var raw = document.createElement('tr'), td = raw.insertCell(), list = document.createElement('dl');
    raw.className = 'raw';
    td.colSpan = this.data.columns.length + 1;
    var header = this.data.raw.header, values = this.data.raw.rows[index];
    header.forEach(function (name, c) {
      var dt = document.createElement('dt'), dd = document.createElement('dd');
      dt.textContent = name;
      dd.textContent = values[c];
      list.appendChild(dt);
      list.appendChild(dd);
    });
    td.appendChild(list);
    tr.parentNode.insertBefore(raw, next);
  };

  window.addEventListener('DOMContentLoaded', function () {
    watchImages();
    document.querySelectorAll('[data-table]').forEach(function (box) {
      var data = JSON.parse(document.getElementById(box.dataset.table).textContent);
      box.ploxenTable = new Table(box, data);
    });
    var failed = document.getElementById('show-failed');
    if (failed) {
      failed.addEventListener('click', function () {
        var input = document.querySelector('#points-box input[data-label="status"]');
        input.value = 'failed';
        input.dispatchEvent(new Event('input'));
      });
    }
    root.dataset.ready = 'yes';
  });
})();
"""

# A cell is its text and its number (None for text and blanks), which sorting and the number
# filters use. The table of every point starts with the point's own columns:
POINT_COLUMNS = ["design", "K", "N", "I", "Q", "options", "status"]
METRIC_FORMATS = {"clusters": "%.0f", "utilization": "%.1f", "nets_per_lut": "%.3f",
                  "critical_path": "%.4g", "power": "%.4g", "time": "%.3g"}


def cell(text, value=None):
    return [text, value]


def number_cell(value, fmt):
    return cell("" if value is None else fmt % value, value)


def points_table(header, rows):
    columns = [{"label": name, "numeric": name in ("K", "N", "I", "Q")} for name in POINT_COLUMNS]
    columns += [{"label": m.axis_label(), "numeric": True} for m in summary.METRICS]
    columns += [{"label": "error", "numeric": False}, {"label": "files", "numeric": False, "link": True}]
    items = []
    for row in rows:
        cells = [cell(row.get(name, ""), summary.number(row.get(name))) for name in POINT_COLUMNS]
        cells += [number_cell(summary.scaled(m, row) if row["status"] == "ok" else None,
                              METRIC_FORMATS[m.key]) for m in summary.METRICS]
        directory = row.get("point_dir", "")
        cells += [cell(row.get("error", "")), cell(directory + "/" if directory else "")]
        items.append({"cells": cells, "failed": row["status"] != "ok",
                      "link": urllib.parse.quote(directory + "/") if directory else ""})
    raw = {"header": header, "rows": [[row.get(name, "") for name in header] for row in rows]}
    return {"columns": columns, "rows": items, "raw": raw}


def summary_table(summary_header, summary_rows):
    columns = [{"label": name, "numeric": name in ("K", "N", "I", "Q")} for name in summary.POINT_KEYS]
    columns += [{"label": "options", "numeric": False},
                {"label": "designs", "numeric": True, "title": "designs that packed"},
                {"label": "failed", "numeric": True, "title": "designs that failed"}]
    # The geometric means, and their ratios to the baseline where there is another option set;
    # the minimum, maximum and count are behind each row's ▸ (and in the figures).
    stats = [("geomean", "geomean", "geometric mean over the designs")]
    if len({row["options"] for row in summary_rows}) > 1:
        stats.append(("relative_geomean", "vs baseline",
                      "geometric mean over the designs of each one's ratio to its baseline point"))
    shown = []
    for metric in summary.METRICS:
        for stat, label, meaning in stats:
            shown.append((f"{metric.key}.{stat}", metric.key))
            columns.append({"label": f"{metric.label}: {label}", "numeric": True,
                            "title": f"{metric.axis_label()}: {meaning}"})
    items = []
    for row in summary_rows:
        cells = [cell(row[name], summary.number(row[name])) for name in summary.POINT_KEYS]
        cells += [cell(row["options"]), cell(row["designs"], summary.number(row["designs"])),
                  cell(row["failed"], summary.number(row["failed"]))]
        for name, key in shown:
            value = summary.number(row[name])
            fmt = "%.3f" if ".relative_" in name else METRIC_FORMATS[key]
            cells.append(number_cell(value, fmt))
        items.append({"cells": cells, "failed": row["designs"] == "0", "link": ""})
    raw = {"header": summary_header, "rows": [[row[name] for name in summary_header] for row in summary_rows]}
    return {"columns": columns, "rows": items, "raw": raw}


def script_data(element_id, value):
    """JSON inside a <script> element: '<', '>' and '&' escaped, so no text of the CSV can end
    the element or start markup."""
    text = json.dumps(value, ensure_ascii=True, separators=(",", ":"))
    text = text.replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026")
    return f'<script type="application/json" id="{element_id}">{text}</script>'


def figure_tag(plot_href, figure):
    name = figure["name"]
    svg, png = f"{plot_href}/{name}.svg", f"{plot_href}/{name}.png"
    title = html.escape(figure["title"])
    return (f'<figure id="figure-{html.escape(name)}"><a href="{html.escape(svg)}">'
            f'<img class="plot" loading="lazy" alt="{title}" src="{html.escape(svg)}"></a>'
            f'<figcaption>{title} (full size: <a href="{html.escape(svg)}">SVG</a>, '
            f'<a href="{html.escape(png)}">PNG</a>)</figcaption></figure>')


def lead(rows, sets, baseline):
    designs = summary.ordered(row["design"] for row in rows)
    failed = sum(1 for row in rows if row["status"] != "ok")
    failed_text = (f'<a href="#points" id="show-failed" class="failed-note">{failed:,} failed</a> '
                   "(their messages in the table of every point)" if failed else "none failed")
    sets_text = ", ".join(html.escape(s) + (" (baseline)" if s == baseline else "") for s in sets)
    return (f'<p class="lead" id="lead">{len(designs):,} designs, {len(rows):,} points: '
            f"{len(rows) - failed:,} packed and checked, {failed_text}. Option sets: {sets_text}.</p>")


def page(rows, header, summary_header, summary_rows, manifest, hrefs):
    figures = manifest["figures"]

    def group(name):
        return [figure_tag(hrefs["plots"], f) for f in figures if f["group"] == name]

    sets = summary.option_sets(rows)
    parts = ["<!DOCTYPE html>", '<html lang="en"><head><meta charset="utf-8">',
             '<meta name="viewport" content="width=device-width">',
             "<title>Ploxen architecture exploration</title>", f"<style>{STYLE}</style>",
             f"<script>{SCRIPT}</script></head><body>",
             "<h1>Ploxen architecture exploration</h1>", lead(rows, sets, manifest["baseline"]),
             '<nav><a href="#summary">Summary figures</a><a href="#relative">Against the baseline</a>'
             '<a href="#summary-table">Summary table</a><a href="#points">Every point</a>'
             '<a href="#designs">Per design</a><a href="#time">Run time</a>'
             f'<a href="{hrefs["results"]}">results.csv</a><a href="{hrefs["summary"]}">summary.csv</a></nav>',
             '<h2 id="summary">Across designs</h2>', *group("summary")]
    parts += ['<h2 id="relative">Against the baseline</h2>']
    parts += group("relative") or ["<p>One option set only: nothing to compare.</p>"]
    hint = ('<p class="hint">A click on a column\'s name sorts by it (again: the other way); the '
            "box under it filters (text, or on numbers <code>&gt;= 0.9</code>, <code>&lt; 5</code>, "
            "<code>= 8</code>, <code>4..8</code>); &#9656; shows every column of the row.</p>")
    parts += ['<h2 id="summary-table">Summary table: each point and option set over the designs</h2>',
              hint, '<div id="summary-box" data-table="summary-data"></div>',
              script_data("summary-data", summary_table(summary_header, summary_rows))]
    parts += ['<h2 id="points">Every point</h2>', hint,
              '<div id="points-box" data-table="points-data"></div>',
              script_data("points-data", points_table(header, rows))]
    designs = [f for f in figures if f["group"] == "design"]
    jump = " ".join(f'<a href="#figure-{html.escape(f["name"])}">{html.escape(f["design"])}</a>'
                    for f in designs)
    parts += ['<h2 id="designs">Per design</h2>', f'<p class="jump">{jump}</p>' if designs else "",
              '<div class="design-figures">', *group("design"), "</div>"]
    parts += ['<h2 id="time">Run time</h2>', *group("time"), "</body></html>"]
    return "\n".join(parts) + "\n"


def main():
    parser = argparse.ArgumentParser(description="The study's page.")
    parser.add_argument("results")
    parser.add_argument("summary")
    parser.add_argument("plot_dir")
    parser.add_argument("out")
    args = parser.parse_args()
    header, rows = summary.read_rows(args.results)
    summary_header, summary_rows = summary.read_rows(args.summary)
    with open(os.path.join(args.plot_dir, "plots.json"), encoding="utf-8") as source:
        manifest = json.load(source)
    # Links relative to the page, so that the results directory can be moved or copied whole;
    # quoted, they hold no character that HTML would read.
    here = os.path.dirname(os.path.abspath(args.out))
    hrefs = {key: urllib.parse.quote(os.path.relpath(path, here))
             for key, path in (("plots", args.plot_dir), ("results", args.results), ("summary", args.summary))}
    text = page(rows, header, summary_header, summary_rows, manifest, hrefs)
    temporary = args.out + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, args.out)


if __name__ == "__main__":
    main()
