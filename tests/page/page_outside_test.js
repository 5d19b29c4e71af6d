'use strict';

// The page opened straight from disk, with no program behind it.

const assert = require('node:assert/strict');
const { pathToFileURL } = require('node:url');
const { test } = require('node:test');
const h = require('./helpers');

const browser = h.browserForFile();

const OUTSIDE = 'Ouvrez cette interface dans l\'application Halvemont Desktop, pas dans un navigateur.';

test('outside the program the page asks to be opened in the application and calls nothing', async () => {
  const page = await h.openPage(browser(), pathToFileURL(h.PAGE_FILE).href, { waitLoaded: false });
  await h.waitStatus(page, OUTSIDE);
  assert.equal(await page.title(), 'Halvemont Desktop');
  assert.equal(await page.textContent('#cf-total'), '—');
  assert.equal(await page.textContent('#cf-note'), 'Local, hors VPS.');
  assert.equal(await page.textContent('#bien-list'), '');
  assert.equal(await page.inputValue('#sync-url'), 'https://halvemont.example');
  assert.deepEqual(await h.shownViews(page), ['view-today']);

  // Navigation still works; a command asked for only repeats the request.
  await page.click('nav [data-view=sync]');
  assert.deepEqual(await h.shownViews(page), ['view-sync']);
  await page.click('#btn-backup');
  await page.click('#form-bailleur button[type=submit]');
  assert.equal(await page.textContent('#status'), OUTSIDE);
  const here = pathToFileURL(h.PAGE_FILE).href.replace(/index\.html$/, '');
  assert.deepEqual(page.requests, ['index.html', 'styles.css', 'main.js'].map((f) => here + f));
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
