// The study's page in the system's headless Chromium, driven as a reader would use it:
//
//   node page_test.mjs RESULTS_DIR SCREENSHOT.png
//
// RESULTS_DIR holds results.csv, summary.csv, plots/ and index.html. Checks: no page error,
// every figure displays and nothing is asked of the network; sorting and filtering the table of
// every point give the rows the CSV says, in its order; a row shows its raw columns and links to
// its point's directory; no two texts of any figure overlap and no legend covers an axes.
// Prints what is wrong and exits 1; leaves a screenshot of the top of the page.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [resultsDir, screenshot] = process.argv.slice(2);
const problems = [];
function expect(condition, message) {
  if (!condition) problems.push(message);
  return condition;
}

// RFC 4180 CSV: quoted fields may hold commas, quotes ("") and line breaks.
function parseCsv(text) {
  const rows = [];
  let row = [], field = '', quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; i++; }
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { row.push(field); field = ''; }
    else if (c === '\n') { row.push(field); rows.push(row); row = []; field = ''; }
    else if (c !== '\r') field += c;
  }
  if (field || row.length) { row.push(field); rows.push(row); }
  const header = rows.shift();
  return { header, rows: rows.map((r) => Object.fromEntries(header.map((h, i) => [h, r[i] ?? '']))) };
}

// The order the CSV gives for a sort: numbers ascending (or descending), blank cells last,
// ties in the CSV's order.
function sortedIndices(rows, valueOf, descending) {
  const indices = rows.map((_, i) => i);
  const sign = descending ? -1 : 1;
  return indices.sort((a, b) => {
    const x = valueOf(rows[a]), y = valueOf(rows[b]);
    if ((x === null) !== (y === null)) return x === null ? 1 : -1;
    return (x === null ? 0 : sign * (x - y)) || a - b;
  });
}

function number(text) {
  if (text === undefined || text === '') return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

function overlap(a, b) {
  const slack = 0.5;
  return a[0] < b[2] - slack && b[0] < a[2] - slack && a[1] < b[3] - slack && b[1] < a[3] - slack;
}

function checkTextBoxes() {
  const boxes = JSON.parse(fs.readFileSync(path.join(resultsDir, 'plots', 'text-boxes.json'), 'utf8'));
  const listed = JSON.parse(fs.readFileSync(path.join(resultsDir, 'plots', 'plots.json'), 'utf8')).figures;
  expect(listed.length > 0, 'plots.json lists no figure');
  for (const { name } of listed) {
    const items = boxes[name];
    if (!expect(items && items.length > 0, `no text boxes for ${name}`)) continue;
    const texts = items.filter((b) => b.kind === 'text');
    for (let i = 0; i < texts.length; i++) {
      for (let j = i + 1; j < texts.length; j++) {
        expect(!overlap(texts[i].box, texts[j].box),
          `${name}: '${texts[i].text}' overlaps '${texts[j].text}'`);
      }
    }
    for (const legend of items.filter((b) => b.kind === 'legend')) {
      for (const axes of items.filter((b) => b.kind === 'axes')) {
        expect(!overlap(legend.box, axes.box), `${name}: the legend '${legend.text}' covers the axes '${axes.text}'`);
      }
    }
  }
}

// The rows the points table shows: their CSV indices, and how many match.
async function shown(page) {
  return page.$eval('#points-box table', (table) => ({
    matching: Number(table.dataset.matching),
    indices: [...table.tBodies[0].rows].filter((r) => r.dataset.index !== undefined)
      .map((r) => Number(r.dataset.index)),
  }));
}

async function clickHeader(page, label) {
  await page.evaluate((wanted) => {
    const names = [...document.querySelectorAll('#points-box tr.names th')];
    names.find((th) => th.textContent === wanted).click();
  }, label);
}

async function filter(page, label, text) {
  const input = await page.$(`#points-box input[data-label="${label}"]`);
  await input.click({ clickCount: 3 });
  await input.press('Backspace');
  if (text) await input.type(text);
}

function sameStart(actual, expected, what) {
  const wanted = expected.slice(0, actual.indices.length);
  expect(actual.matching === expected.length, `${what}: ${actual.matching} rows match, the CSV says ${expected.length}`);
  expect(actual.indices.length > 0 || expected.length === 0, `${what}: no row shown`);
  expect(actual.indices.length === Math.min(expected.length, 500), `${what}: ${actual.indices.length} rows shown`);
  expect(JSON.stringify(actual.indices) === JSON.stringify(wanted),
    `${what}: rows ${actual.indices.slice(0, 8)}... where the CSV gives ${wanted.slice(0, 8)}...`);
}

async function checkTable(page, csv) {
  const { rows, header } = csv;
  const all = rows.map((_, i) => i);
  sameStart(await shown(page), all, 'unsorted');
  if (rows.length === 0) return;

  await clickHeader(page, 'N');
  sameStart(await shown(page), sortedIndices(rows, (r) => number(r.N), false), 'sorted by N');
  await clickHeader(page, 'N');
  sameStart(await shown(page), sortedIndices(rows, (r) => number(r.N), true), 'sorted by N, descending');

  const utilisation = (r) => (r.status === 'ok' ? number(r['ploxen.results.logic_utilization']) : null);
  await clickHeader(page, 'logic utilisation (%)');
  sameStart(await shown(page), sortedIndices(rows, utilisation, false), 'sorted by utilisation');
  await clickHeader(page, 'logic utilisation (%)');
  sameStart(await shown(page), sortedIndices(rows, utilisation, true), 'sorted by utilisation, descending');
  await clickHeader(page, 'logic utilisation (%)');

  const design = rows[Math.floor(rows.length / 2)].design;
  await filter(page, 'design', design);
  const ofDesign = sortedIndices(rows, utilisation, false).filter((i) => rows[i].design === design);
  sameStart(await shown(page), ofDesign, `design ${design}, sorted by utilisation`);
  await filter(page, 'N', '>= 10');
  sameStart(await shown(page), ofDesign.filter((i) => number(rows[i].N) >= 10), `design ${design} and N >= 10`);
  await filter(page, 'N', '4..8');
  sameStart(await shown(page), ofDesign.filter((i) => number(rows[i].N) >= 4 && number(rows[i].N) <= 8),
    `design ${design}, N 4..8`);
  await filter(page, 'N', '');
  await filter(page, 'design', '');

  // The lead's count of failed points shows them.
  const failed = all.filter((i) => rows[i].status !== 'ok');
  if (failed.length > 0) {
    await page.click('#show-failed');
    const onlyFailed = sortedIndices(rows, utilisation, false).filter((i) => rows[i].status !== 'ok');
    sameStart(await shown(page), onlyFailed, 'the failed points');
    const error = await page.$eval('#points-box tbody tr', (tr) => tr.cells[tr.cells.length - 2].textContent);
    expect(error === rows[onlyFailed[0]].error, `a failed row shows '${error}', not its error`);
    await filter(page, 'status', '');
  }

  // Every row at once, then one row's raw columns and its link.
  await page.evaluate(() => { const b = document.querySelector('#points-box button'); if (!b.hidden) b.click(); });
  const everything = await shown(page);
  expect(everything.indices.length === rows.length,
    `'show all' shows ${everything.indices.length} of ${rows.length} rows`);
  const first = everything.indices[0];
  await page.click('#points-box tbody tr td.more');
  const raw = await page.$eval('#points-box tbody tr.raw', (tr) =>
    [...tr.querySelectorAll('dt')].map((dt) => [dt.textContent, dt.nextSibling.textContent]));
  expect(JSON.stringify(raw) === JSON.stringify(header.map((h) => [h, rows[first][h]])),
    'the raw columns of a row are not its CSV line');
  const href = await page.$eval('#points-box tbody tr a', (a) => a.getAttribute('href'));
  expect(href === encodeURI(`${rows[first].point_dir}/`), `the row links to ${href}, not ${rows[first].point_dir}/`);
}

async function main() {
  const csv = parseCsv(fs.readFileSync(path.join(resultsDir, 'results.csv'), 'utf8'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ploxen-page-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, '--window-size=1400,1800'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: false, args,
    defaultViewport: { width: 1400, height: 1800 }, timeout: 60000 });
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
    page.on('requestfailed', (request) => problems.push(`could not load ${request.url()}`));
    // The page is read from disk alone: anything else would be network access.
    page.on('request', (request) => {
      if (!/^(file|data):/.test(request.url())) problems.push(`the page asked for ${request.url()}`);
    });
    page.setDefaultTimeout(60000);
    await page.goto(`file://${path.resolve(resultsDir, 'index.html')}`, { waitUntil: 'load' });
    await page.waitForSelector('html[data-ready="yes"]');
    await page.screenshot({ path: screenshot });
    const images = await page.evaluate(async () => {
      const all = [...document.querySelectorAll('img.plot')];
      await Promise.all(all.map((img) => { img.loading = 'eager'; return img.decode().catch(() => {}); }));
      return all.map((img) => [img.getAttribute('src'), img.naturalWidth > 0]);
    });
    expect(images.length > 0, 'no figure on the page');
    for (const [src, loaded] of images) expect(loaded, `${src} does not display`);
    await checkTable(page, csv);
    const summaryRows = parseCsv(fs.readFileSync(path.join(resultsDir, 'summary.csv'), 'utf8')).rows.length;
    const summaryShown = await page.$eval('#summary-box table', (t) => Number(t.dataset.matching));
    expect(summaryShown === summaryRows, `the summary table has ${summaryShown} of ${summaryRows} rows`);
    const errors = await page.$eval('html', (html) => html.dataset.pageErrors || '');
    expect(errors === '', `the page noted errors: ${errors}`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  checkTextBoxes();
  for (const problem of problems.slice(0, 30)) console.log(problem);
  if (problems.length) {
    console.log(`${problems.length} problems`);
    process.exit(1);
  }
  console.log(`page of ${csv.rows.length} points passed (screenshot: ${screenshot})`);
}

main().catch((error) => { console.log(`FAILED: ${error.stack || error}`); process.exit(1); });
