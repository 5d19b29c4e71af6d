'use strict';

// The bridge script that the harness puts in front of the page is the one the
// window injects, over fetch instead of the window's message handler: the
// same promise contract must hold here as in the window's own tests.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const h = require('./helpers');

const browser = h.browserForFile();

// Runs one call through the page's invoke and tells how it ended.
async function outcome(page, call) {
  return page.evaluate(`(async () => {
    const invoke = window.__HALVEMONT__.core.invoke;
    try { return { resolved: await ${call} }; }
    catch (e) { return { rejected: e, kind: typeof e }; }
  })()`);
}

test('invoke resolves with the result and rejects with the plain text', () =>
  h.withHarness(async (harness) => {
    const page = await h.openPage(browser(), harness.url);
    const notFound = { rejected: 'Command nope not found', kind: 'string' };
    const cases = [
      ['unknown command', "invoke('nope', {})", notFound],
      ['args omitted', "invoke('nope')", notFound],
      ['result of a command', "invoke('load_workspace').then((w) => w.version)", { resolved: '0.2.0' }],
      ['functions in args are dropped as in JSON', "invoke('nope', { f: () => 1 })", notFound],
      ['args that are not an object', "invoke('load_workspace', 5)",
        { rejected: 'invalid call: args must be an object', kind: 'string' }],
      ['a text outside ASCII', "invoke('save_bien', { payload: { id: '', nom: 'Café — ½ m² 🏠' } })" +
        '.then((w) => w.biens[0].nom)', { resolved: 'Café — ½ m² 🏠' }],
    ];
    for (const [name, call, expected] of cases) {
      assert.deepEqual(await outcome(page, call), expected, name);
    }
    // Args that JSON cannot hold reject with a text too (each engine words it).
    const bigint = await outcome(page, "invoke('load_workspace', { n: 1n })");
    assert.equal(bigint.kind, 'string', JSON.stringify(bigint));
    // The harness answers a message that is not a call with HTTP 400, which
    // the browser reports on its console by itself.
    assert.deepEqual(page.errors.filter((e) => !/status of 400/.test(e)), []);
  }));

test('the page cannot replace the bridge', () =>
  h.withHarness(async (harness) => {
    const page = await h.openPage(browser(), harness.url);
    const kind = await page.evaluate(() => {
      try { window.__HALVEMONT__ = null; } catch (e) { /* frozen */ }
      try { window.__HALVEMONT__.core.invoke = null; } catch (e) { /* frozen */ }
      return typeof window.__HALVEMONT__?.core?.invoke;
    });
    assert.equal(kind, 'function');
  }));
