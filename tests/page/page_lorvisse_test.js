'use strict';

// The assistant's view and the link settings, driven in Chromium against the
// harness. Nothing here reaches a real site: the link points at a closed
// loopback port.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const h = require('./helpers');

const browser = h.browserForFile();


// A loopback address where nothing listens: a site request fails at once.
const CLOSED_SITE = 'https://127.0.0.1:9';

const CHIPS = [
  ['Brief portefeuille', 'Lis mon portefeuille et dis-moi la prochaine action.'],
  ['Loyers du mois', 'Quels loyers manquent ce mois-ci ?'],
  ['Vacants', 'Quels biens sont vacants ?'],
  ['Identité', 'As-tu une carte Hoguet ?'],
];

test('a chip sends its message and the answer is drawn from the workspace', () =>
  h.withHarness(async (harness) => {
    await harness.ok('save_bien', { payload: { id: '', nom: 'Studio <Sète>' } });
    const page = await h.openPage(browser(), harness.url);
    await page.click('nav [data-view=lorvisse]');
    assert.deepEqual(await page.$$eval('[data-chip]', (chips) =>
      chips.map((c) => [c.textContent, c.dataset.chip])), CHIPS);

    await page.click('[data-chip="Quels biens sont vacants ?"]');
    await h.waitStatus(page, /^Lorvisse a répondu · /);
    const ws = await harness.ok('load_workspace');
    assert.equal(await page.textContent('#status'), 'Lorvisse a répondu · ' + (ws.next_action || 'ok'));
    assert.equal(await page.inputValue('#chat-text'), '');
    const bubbles = await page.$$eval('#chat .bubble', (nodes) =>
      nodes.map((n) => [n.className, n.textContent]));
    assert.deepEqual(bubbles, ws.chat.map((turn) => ['bubble ' + turn.role, turn.text]));
    assert.deepEqual(bubbles[0], ['bubble user', 'Quels biens sont vacants ?']);
    assert.equal(bubbles.length, 2);
    assert.deepEqual(page.errors, []);
  }));

test('a blank message does nothing and the field holds at most 500 characters', () =>
  h.withHarness(async (harness) => {
    const page = await h.openPage(browser(), harness.url);
    const status = await page.textContent('#status');
    await page.click('nav [data-view=lorvisse]');
    await page.fill('#chat-text', '   ');
    await page.press('#chat-text', 'Enter');
    assert.equal(await page.inputValue('#chat-text'), '   ');
    assert.equal(await page.textContent('#status'), status);
    assert.deepEqual((await harness.ok('load_workspace')).chat, []);

    await page.fill('#chat-text', '');
    await page.focus('#chat-text');
    await page.keyboard.insertText('x'.repeat(600));
    assert.equal((await page.inputValue('#chat-text')).length, 500);
    assert.deepEqual(page.errors, []);
  }));

test('a token at start-up pings the site, and a failed ping stays silent', () =>
  h.withHarness(async (harness) => {
    await harness.ok('save_sync', { baseUrl: CLOSED_SITE, token: 'jeton-secret' });
    const page = await h.openPage(browser(), harness.url);
    const ws = await harness.ok('load_workspace');
    assert.equal(ws.sync.token_present, true);
    const version = 'v0.2.0 · ' + ws.data_dir;
    assert.equal(await page.textContent('#status'), version);
    assert.equal(await page.inputValue('#sync-url'), CLOSED_SITE);
    assert.equal(await page.inputValue('#sync-token'), '', 'the token never reaches the page');
    assert.match(await page.textContent('#sync-meta'), /^Token présent\. /);

    // A ping asked for by the user shows its rejection exactly.
    await page.click('nav [data-view=sync]');
    await page.click('#btn-ping');
    await h.waitStatus(page, (s) => s !== version);
    // The ping keeps its own failure text as the link's last error; a second
    // ping could word it differently (the client's text names the time it
    // took).
    const after = await harness.ok('load_workspace');
    assert.ok(after.sync.last_error.startsWith('Réseau: '), after.sync.last_error);
    assert.equal(await page.textContent('#status'), after.sync.last_error);
    assert.deepEqual(page.errors, []);
  }));

test('saving the link settings sends the fields as typed, an empty token keeps the stored one', () =>
  h.withHarness(async (harness) => {
    const page = await h.openPage(browser(), harness.url);
    await page.click('nav [data-view=sync]');
    await page.fill('#sync-url', CLOSED_SITE);
    await page.fill('#sync-token', 'jeton');
    await page.click('#form-sync button[type=submit]');
    await h.waitStatus(page, 'Sync enregistrée.');
    assert.equal((await harness.ok('load_workspace')).sync.token_present, true);
    await page.fill('#sync-token', '');
    await h.clearStatus(page);
    await page.click('#form-sync button[type=submit]');
    await h.waitStatus(page, 'Sync enregistrée.');
    const ws = await harness.ok('load_workspace');
    assert.equal(ws.sync.token_present, true);
    assert.equal(ws.sync.base_url, CLOSED_SITE);
    assert.deepEqual(page.errors, []);
  }));

test('the conversation shows its last turn, also when it was drawn while hidden', () =>
  h.withHarness(async (harness) => {
    for (let i = 1; i <= 40; i += 1) {
      await harness.ok('ask_lorvisse', { message: 'Question ' + i + ' ?' });
    }
    const page = await h.openPage(browser(), harness.url);
    const atEnd = () => page.$eval('#chat', (box) => ({
      scrolls: box.scrollHeight > box.clientHeight,
      atEnd: box.scrollTop + box.clientHeight >= box.scrollHeight - 1,
    }));
    await page.click('nav [data-view=lorvisse]');
    assert.deepEqual(await atEnd(), { scrolls: true, atEnd: true }, 'after start-up');

    // Read back to the start, then a call made from another view draws the
    // conversation again while its view is hidden.
    await page.$eval('#chat', (box) => { box.scrollTop = 0; });
    await page.click('nav [data-view=sync]');
    await page.fill('#bail-nom', 'Aurel Vennic');
    await page.click('#form-bailleur button[type=submit]');
    await h.waitStatus(page, 'Bailleur enregistré pour les quittances.');
    await page.click('nav [data-view=lorvisse]');
    assert.deepEqual(await atEnd(), { scrolls: true, atEnd: true }, 'after a call from Réglages');

    // An answer received in the view itself keeps the end in sight.
    await page.click('[data-chip="Quels biens sont vacants ?"]');
    await h.waitStatus(page, /^Lorvisse a répondu · /);
    assert.deepEqual(await atEnd(), { scrolls: true, atEnd: true }, 'after an answer');
    assert.deepEqual(page.errors, []);
  }));
