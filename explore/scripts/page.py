#!/usr/bin/env python3
"""Writes one self-contained HTML page: the plots (SVG, inlined as data URIs) and the CSV table.

A small script marks each image `data-loaded="yes"` once the browser has decoded it, and notes any
script or loading error in the `data-page-errors` attribute of the page, so that a headless
browser's DOM dump shows whether every plot displayed.

  usage: page.py results.csv PLOT_DIR index.html
"""

import base64
import csv
import html
import os
import sys

PLOTS = [("utilization", "Logic utilisation against I, for each N"),
         ("intercluster_nets", "Inter-cluster nets per LUT against N"),
         ("critical_path", "Critical-path delay against N"),
         ("run_time", "Run time against LUTs (log-log) with the fitted slope")]

STYLE = """
body { font-family: sans-serif; margin: 1.5em; color: #222; }
figure { display: inline-block; margin: 0 1em 1em 0; vertical-align: top; }
figure { max-width: 46%; }
figure img { max-width: 100%; border: 1px solid #ddd; }
.table { overflow: auto; max-height: 30em; border: 1px solid #ddd; }
table { border-collapse: collapse; font-size: 12px; }
th, td { border: 1px solid #ccc; padding: 2px 6px; white-space: nowrap; }
th { position: sticky; top: 0; background: #eee; }
tr.failed td { background: #fde8e8; }
"""

SCRIPT = """
window.addEventListener('error', function (event) {
  var what = event.message || ('could not load ' + (event.target.src || event.target.tagName));
  document.documentElement.dataset.pageErrors = (document.documentElement.dataset.pageErrors || '') +
    what.slice(0, 200) + '; ';
}, true);
window.addEventListener('load', function () {
  document.querySelectorAll('img.plot').forEach(function (img) {
    img.dataset.loaded = img.complete && img.naturalWidth > 0 ? 'yes' : 'no';
  });
});
"""


def image_tag(path, name, caption):
    with open(path, "rb") as source:
        data = base64.b64encode(source.read()).decode("ascii")
    return (f'<figure id="plot-{name}"><img class="plot" alt="{html.escape(caption)}" '
            f'src="data:image/svg+xml;base64,{data}"><figcaption>{html.escape(caption)}'
            f"</figcaption></figure>")


def table(rows):
    header, body = rows[0], rows[1:]
    status_column = header.index("status") if "status" in header else None
    lines = ["<table id=\"results\"><thead><tr>"]
    lines += [f"<th>{html.escape(name)}</th>" for name in header]
    lines.append("</tr></thead><tbody>")
    for row in body:
        failed = status_column is not None and row[status_column] != "ok"
        lines.append('<tr class="failed">' if failed else "<tr>")
        lines += [f"<td>{html.escape(cell)}</td>" for cell in row]
        lines.append("</tr>")
    lines.append("</tbody></table>")
    return "".join(lines)


def main():
    csv_path, plot_dir, out_path = sys.argv[1:4]
    with open(csv_path, encoding="utf-8", newline="") as source:
        rows = list(csv.reader(source))
    points = len(rows) - 1
    failed = sum(1 for row in rows[1:] if row[rows[0].index("status")] != "ok")
    parts = ["<!DOCTYPE html>", '<html lang="en"><head><meta charset="utf-8">',
             "<title>Ploxen architecture exploration</title>", f"<style>{STYLE}</style>",
             f"<script>{SCRIPT}</script></head><body>",
             "<h1>Ploxen architecture exploration</h1>",
             f"<p>{points} grid points, {points - failed} packed and checked, {failed} failed.</p>",
             '<section id="plots">']
    parts += [image_tag(os.path.join(plot_dir, f"{name}.svg"), name, caption)
              for name, caption in PLOTS]
    parts += ["</section>", "<h2>Results</h2>", f'<div class="table">{table(rows)}</div>',
              "</body></html>"]
    temporary = out_path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write("\n".join(parts) + "\n")
    os.replace(temporary, out_path)


if __name__ == "__main__":
    main()
