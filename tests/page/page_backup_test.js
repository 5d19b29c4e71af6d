'use strict';

// Backups and the data folder from the settings view, driven in Chromium
// against the harness.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');
const h = require('./helpers');

const browser = h.browserForFile();


test('the same backup file chosen twice is imported twice', () =>
  h.withHarness(async (harness) => {
    const { bienId } = await h.seedBienWithTenant(harness);
    const page = await h.openPage(browser(), harness.url);
    const dialogs = [];
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      dialog.accept();
    });
    await page.click('nav [data-view=sync]');
    await page.click('#btn-backup');
    await h.waitStatus(page, /^Backup : /);
    const file = (await page.textContent('#status')).slice('Backup : '.length);
    assert.ok(file.startsWith(harness.home), file);
    assert.ok(fs.existsSync(file), file);

    for (const round of [1, 2]) {
      await harness.ok('delete_bien', { id: bienId });
      await h.clearStatus(page);
      await page.setInputFiles('#import-backup', file);
      await h.waitStatus(page, 'Backup importé.');
      assert.equal(dialogs.length, round);
      assert.equal(await page.inputValue('#import-backup'), '', 'the input is emptied');
      const ws = await harness.ok('load_workspace');
      assert.deepEqual(ws.biens.map((b) => b.id), [bienId]);
      assert.equal(ws.locataires.length, 1);
      assert.deepEqual(await h.texts(page, '#bien-list .card h3'), ['T2 Montpellier']);
    }
    assert.deepEqual(dialogs, Array(2).fill('Remplacer le portefeuille local par ce fichier ?'));
    assert.deepEqual(page.errors, []);
  }));

test('a refused backup shows the command\'s text and leaves the portfolio', () =>
  h.withHarness(async (harness) => {
    await h.seedBienWithTenant(harness);
    const before = await harness.ok('load_workspace');
    const raw = '{"locataires": []}';
    const direct = await harness.invoke('import_backup', { raw });
    assert.ok('err' in direct, 'a backup with no list of properties is refused');
    const page = await h.openPage(browser(), harness.url);
    page.on('dialog', (dialog) => dialog.accept());
    await page.click('nav [data-view=sync]');
    await page.setInputFiles('#import-backup', {
      name: 'vide.json', mimeType: 'application/json', buffer: Buffer.from(raw),
    });
    await h.waitStatus(page, direct.err);
    assert.deepEqual(await h.shownViews(page), ['view-sync']);
    assert.deepEqual(await h.texts(page, '#bien-list .card h3'), ['T2 Montpellier']);
    assert.deepEqual((await harness.ok('load_workspace')).biens, before.biens);
    assert.deepEqual(page.errors, []);
  }));

test('the data folder button shows the folder or the reason it could not open', () =>
  h.withHarness(async (harness) => {
    const page = await h.openPage(browser(), harness.url);
    const version = await page.textContent('#status');
    await page.click('nav [data-view=sync]');
    await page.click('#btn-folder');
    await h.waitStatus(page, (s) => s !== version);
    const direct = await harness.invoke('open_data_dir');
    const expected = 'ok' in direct ? 'Dossier : ' + direct.ok : direct.err;
    assert.equal(await page.textContent('#status'), expected);
    assert.deepEqual(page.errors, []);
  }));

test('a backup file that is not UTF-8 is refused before any call', () =>
  h.withHarness(async (harness) => {
    await h.seedBienWithTenant(harness);
    const before = await harness.ok('load_workspace');
    const backup = JSON.stringify({ biens: [{ ...before.biens[0], nom: 'Café des Arts' }] });
    const page = await h.openPage(browser(), harness.url);
    page.on('dialog', (dialog) => dialog.accept());
    await page.click('nav [data-view=sync]');
    const calls = () => page.requests.filter((url) => url.endsWith('/invoke')).length;
    const callsBefore = calls();
    await page.setInputFiles('#import-backup', {
      name: 'latin1.json', mimeType: 'application/json', buffer: Buffer.from(backup, 'latin1'),
    });
    await h.waitStatus(page, 'Backup refusé : le fichier n\'est pas en UTF-8.');
    assert.equal(calls(), callsBefore, 'no command was called');
    assert.deepEqual((await harness.ok('load_workspace')).biens, before.biens);

    // The same backup in UTF-8 is imported with its letters intact.
    await page.setInputFiles('#import-backup', {
      name: 'utf8.json', mimeType: 'application/json', buffer: Buffer.from(backup, 'utf8'),
    });
    await h.waitStatus(page, 'Backup importé.');
    assert.equal((await harness.ok('load_workspace')).biens[0].nom, 'Café des Arts');
    assert.deepEqual(page.errors, []);
  }));
