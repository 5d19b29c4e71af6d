'use strict';

// Shared pieces of the browser tests: the test harness on a fresh HOME, the
// Chromium of the system driven by playwright-core, and small waits.

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { after, before } = require('node:test');
const { chromium } = require('playwright-core');

const REPO = path.resolve(__dirname, '..', '..');
const HARNESS = process.env.HV_HARNESS || path.join(REPO, 'build', 'bin', 'halvemont-harness');
const CHROMIUM = process.env.HV_CHROMIUM || '/usr/bin/chromium';
const PAGE_FILE = path.join(REPO, 'page', 'index.html');

// The build folder that holds the harness: screenshots go there, never into
// the source tree.
const BUILD_DIR = path.dirname(path.dirname(HARNESS));

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Starts the harness on a new empty HOME and waits for its "listening on" line.
async function startHarness() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'hv-page-'));
  const env = { ...process.env, HOME: home };
  delete env.APPDATA;
  // No desktop and no registered applications: a receipt or the data folder
  // opened by a command must not start a real program during the tests.
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  delete env.DBUS_SESSION_BUS_ADDRESS;
  env.XDG_DATA_HOME = path.join(home, 'xdg-data');
  env.XDG_DATA_DIRS = path.join(home, 'xdg-none');
  env.XDG_CONFIG_HOME = path.join(home, 'xdg-config');
  const child = spawn(HARNESS, [], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let seen = '';
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error('harness ended early with status ' + code)));
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const line = seen.split('\n');
      if (line.length < 2) return;
      const match = /^listening on (http:\/\/127\.0\.0\.1:\d+)$/.exec(line[0]);
      if (match) resolve(match[1]);
      else reject(new Error('unexpected first line: ' + line[0]));
    });
  });
  child.removeAllListeners('exit');
  const exited = new Promise((resolve) => child.once('exit', resolve));

  // Calls a command directly, as the page's bridge does; gives {ok} or {err}.
  // Each call on its own connection, closed after the answer: the harness
  // serves one connection at a time, and a connection kept open here would
  // hold the browser's requests back.
  function invoke(cmd, args = {}) {
    const body = JSON.stringify({ cmd, args });
    return new Promise((resolve, reject) => {
      const request = http.request(url + '/invoke', {
        method: 'POST',
        agent: false,
        headers: { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) },
      }, (response) => {
        let text = '';
        response.setEncoding('utf8');
        response.on('data', (chunk) => {
          text += chunk;
        });
        response.on('end', () => {
          if (response.statusCode !== 200) reject(new Error(cmd + ': HTTP ' + response.statusCode));
          else resolve(JSON.parse(text));
        });
      });
      request.on('error', reject);
      request.end(body);
    });
  }

  // Calls a command that must succeed and gives its result.
  async function ok(cmd, args) {
    const answer = await invoke(cmd, args);
    assert.ok('ok' in answer, cmd + ' rejected: ' + answer.err);
    return answer.ok;
  }

  async function stop() {
    child.kill('SIGTERM');
    await exited;
    fs.rmSync(home, { recursive: true, force: true });
  }

  return { url, home, invoke, ok, stop };
}

async function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
}

// Opens a page in a new empty browser context and records its script errors.
// With fixedTime, the page's clock (Date) stands still at that moment from
// the start, so that what the page judges by it does not depend on the day.
async function openPage(browser, url, { waitLoaded = true, fixedTime } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await context.newPage();
  if (fixedTime !== undefined) await page.clock.setFixedTime(fixedTime);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    // The browser asks for a favicon by itself; the page has none.
    if (message.location().url.endsWith('/favicon.ico')) return;
    if (message.type() === 'error') errors.push(message.text());
  });
  page.errors = errors;
  // Every request the page makes, to check that it talks to nothing else.
  page.requests = [];
  page.on('request', (request) => page.requests.push(request.url()));
  await page.goto(url);
  if (waitLoaded) await waitStatus(page, /^v/);
  return page;
}

// Waits until the status line matches: a text exactly, a pattern or a test.
async function waitStatus(page, expected, timeout = 10000) {
  let matches = (text) => text === expected;
  if (expected instanceof RegExp) matches = (text) => expected.test(text);
  if (typeof expected === 'function') matches = expected;
  const end = Date.now() + timeout;
  for (;;) {
    const status = await page.textContent('#status');
    if (matches(status)) return;
    if (Date.now() > end) throw new Error('status stayed "' + status + '", expected ' + expected);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Empties the status line, so that the next wait sees a new text even when
// it equals the last one.
async function clearStatus(page) {
  await page.$eval('#status', (status) => {
    status.textContent = '';
  });
}

// The ids of the views that are shown.
async function shownViews(page) {
  return page.$$eval('section.view', (views) =>
    views.filter((v) => !v.classList.contains('hidden')).map((v) => v.id));
}

// Text of each element matching the selector, spaces as they stand.
async function texts(page, selector) {
  return page.$$eval(selector, (nodes) => nodes.map((n) => n.textContent));
}

// Makes a property and an active tenant through the commands; gives their ids.
async function seedBienWithTenant(harness, { bien = {}, loc = {} } = {}) {
  const afterBien = await harness.ok('save_bien', {
    payload: {
      id: '', nom: 'T2 Montpellier', type_bien: 'appartement', adresse: '3 rue Basse',
      ville: 'Montpellier', code_postal: '34000', surface: 45, prix_achat: 150000,
      credit_mensualite: 600, notes: '', ...bien,
    },
  });
  const bienId = afterBien.biens[afterBien.biens.length - 1].id;
  const afterLoc = await harness.ok('save_locataire', {
    payload: {
      id: '', bien_id: bienId, nom: 'Lina Morvel', email: '', telephone: '',
      date_entree: '2024-03-01', date_sortie: '', loyer: 700, charges: 50, depot_garantie: 1400,
      actif: true, ...loc,
    },
  });
  const locId = afterLoc.locataires[afterLoc.locataires.length - 1].id;
  return { bienId, locId };
}

// Waits until check() holds, polling; fails with what the last look saw.
async function eventually(check, what, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) throw new Error('never happened: ' + what);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Launches one browser for the calling test file, closed after its tests;
// returns the function that gives it.
function browserForFile() {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });
  return () => browser;
}

// Runs body with a fresh harness, stopped when the body ends, whatever happens.
async function withHarness(body) {
  const harness = await startHarness();
  try {
    await body(harness);
  } finally {
    await harness.stop();
  }
}

module.exports = {
  browserForFile,
  withHarness,
  BUILD_DIR,
  clearStatus,
  PAGE_FILE,
  eventually,
  launchBrowser,
  openPage,
  seedBienWithTenant,
  shownViews,
  startHarness,
  texts,
  waitStatus,
};
