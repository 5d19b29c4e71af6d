'use strict';

// The Chromium side of the window benchmark: the same page, against the test
// harness, in headless Chromium, timed by the same injected probe.
//
//   node chromium_probe.js HARNESS HOME start|mark_paid COUNT
//
// Starts the harness on HOME (its state file already there), opens the page
// and prints one line {"ms": [...]} with COUNT timings: navigation start to
// the first workspace drawn (a new page each time), or "Encaisser" clicked to
// the page drawn again (one page, COUNT rents collected one after another).

const { spawn } = require('node:child_process');
const path = require('node:path');

const REPO = path.resolve(__dirname, '..', '..');
const { chromium } = require(path.join(REPO, 'tests', 'page', 'node_modules', 'playwright-core'));

const PROBE = path.join(__dirname, 'probe.js');
const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

function startHarness(harness, home) {
  const env = { ...process.env, HOME: home };
  delete env.APPDATA;
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  delete env.DBUS_SESSION_BUS_ADDRESS;
  const child = spawn(harness, [], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let seen = '';
    child.once('error', reject);
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = /^listening on (http:\/\/127\.0\.0\.1:\d+)\n/.exec(seen);
      if (match) resolve({ child, url: match[1] });
    });
  });
}

async function openProbedPage(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  await context.addInitScript({ path: PROBE });
  const page = await context.newPage();
  await page.goto(url);
  return { context, page };
}

async function measure(browser, url, mode, count) {
  const ms = [];
  if (mode === 'start') {
    for (let i = 0; i < count; i += 1) {
      const { context, page } = await openProbedPage(browser, url);
      ms.push(await page.evaluate(() => window.__hvProbe.startUp));
      await context.close();
    }
    return ms;
  }
  const { context, page } = await openProbedPage(browser, url);
  await page.evaluate(() => window.__hvProbe.startUp);
  for (let i = 0; i < count; i += 1) ms.push(await page.evaluate(() => window.__hvProbe.markPaid()));
  await context.close();
  return ms;
}

async function main() {
  const [harnessPath, home, mode, countText] = process.argv.slice(2);
  const { child, url } = await startHarness(harnessPath, home);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
    args: CHROMIUM_ARGS });
  try {
    const ms = await measure(browser, url, mode, Number(countText));
    process.stdout.write(JSON.stringify({ ms }) + '\n');
  } finally {
    await browser.close();
    child.kill('SIGTERM');
  }
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exit(1);
});
