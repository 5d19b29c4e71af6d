'use strict';

// The rents view: calendar, payments and charges, driven in Chromium against
// the harness.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const h = require('./helpers');

const browser = h.browserForFile();

// Text that each element matching the selector shows on screen: the parts
// kept for screen readers only (class visually-hidden) are left out.
async function shownTexts(page, selector) {
  return page.$$eval(selector, (nodes) => nodes.map((n) => [...n.childNodes]
    .filter((child) => !child.classList || !child.classList.contains('visually-hidden'))
    .map((child) => child.textContent).join('')));
}


test('the calendar marks paid, missing and future months, and a missing one is paid by a click', () =>
  h.withHarness(async (harness) => {
    const { locId } = await h.seedBienWithTenant(harness);
    const ws = await harness.ok('load_workspace');
    // The future is judged by the browser's clock, only for the model's year:
    // held at mid-June of that year, so that July to December are always to
    // come, whatever the month the test runs in.
    const june = 6;
    const fixedTime = new Date(ws.today.year, june - 1, 15, 12);
    const page = await h.openPage(browser(), harness.url, { fixedTime });
    await page.click('nav [data-view=loyer]');
    assert.deepEqual(await shownTexts(page, '.cal thead th'),
      ['', 'J', 'F', 'M', 'A', 'M', 'J', 'J', 'A', 'S', 'O', 'N', 'D']);

    const expected = Array.from({ length: 12 }, (_, i) => i + 1 > june ? 'futur ·' : 'manque —');
    const cells = () => page.$$eval('.cal tbody td[data-mois]',
      (tds) => tds.map((td) => td.className + ' ' + td.textContent));
    assert.deepEqual(await cells(), expected);
    assert.equal(await page.getAttribute('.cal td[data-mois="1"]', 'data-loc'), locId);

    await page.click('.cal td[data-mois="1"]');
    await h.waitStatus(page, 'Loyer 1/' + ws.today.year + ' encaissé.');
    expected[0] = 'paye ok';
    assert.deepEqual(await cells(), expected);
    const [paid] = (await harness.ok('load_workspace')).paiements;
    assert.deepEqual([paid.locataire_id, paid.mois, paid.annee, paid.montant, paid.statut],
      [locId, 1, ws.today.year, 750, 'paye']);

    // Paid and future cells answer no click.
    const status = await page.textContent('#status');
    await page.click('.cal td[data-mois="1"]');
    await page.click('.cal td[data-mois="12"]');
    assert.equal(await page.textContent('#status'), status);
    assert.equal((await harness.ok('load_workspace')).paiements.length, 1);
    assert.deepEqual(page.errors, []);
  }));

test('the unpaid rent alert collects the current month', () =>
  h.withHarness(async (harness) => {
    const { locId } = await h.seedBienWithTenant(harness);
    await harness.ok('save_bailleur', {
      payload: { nom: 'Aurel Vennic', telephone: '', adresse: '', code_postal: '', ville: '', email: '' },
    });
    const ws = await harness.ok('load_workspace');
    const page = await h.openPage(browser(), harness.url);
    assert.deepEqual(await h.texts(page, '#today-alerts .alert'), [
      'Loyer ' + ws.today.month_name + ' ' + ws.today.year +
        ' — Lina Morvel · T2 Montpellier · 750 €Encaisser',
    ]);
    assert.equal(await page.getAttribute('#today-alerts .act', 'data-encaisser'), locId);
    await page.click('#today-alerts .act');
    await h.waitStatus(page, 'Loyer marqué payé. Quittance depuis l\'onglet Loyers.');
    assert.deepEqual(await h.texts(page, '#today-alerts .alert'),
      ['Aujourd\'hui — rien de bloquant. Lorvisse peut relire le cash-flow.']);
    const [paid] = (await harness.ok('load_workspace')).paiements;
    assert.deepEqual([paid.mois, paid.annee], [ws.today.month, ws.today.year]);
    assert.deepEqual(page.errors, []);
  }));

test('thirty payments show as the last twenty-four, last first', () =>
  h.withHarness(async (harness) => {
    const { bienId, locId } = await h.seedBienWithTenant(harness);
    for (let i = 0; i < 30; i += 1) {
      await harness.ok('save_paiement', {
        payload: {
          id: '', bien_id: bienId, locataire_id: locId, mois: (i % 12) + 1,
          annee: 2000 + Math.floor(i / 12), montant: 700 + i + 0.5, statut: 'paye', date_paiement: '',
        },
      });
    }
    const page = await h.openPage(browser(), harness.url);
    await page.click('nav [data-view=loyer]');
    const rows = await h.texts(page, '#pay-list .pay-row > span:first-child');
    assert.equal(rows.length, 24);
    assert.equal(rows[0], '06/2002 · T2 Montpellier · Lina Morvel · 729.5 €');
    assert.equal(rows[23], '07/2000 · T2 Montpellier · Lina Morvel · 706.5 €');
    assert.deepEqual(await h.texts(page, '#pay-list .pay-row:first-child button'),
      ['Quittance', 'Annuler']);

    // "Annuler" removes that payment with no confirmation.
    const ws = await harness.ok('load_workspace');
    const last = ws.paiements[29];
    assert.equal(await page.getAttribute('#pay-list .pay-row:first-child [data-delpay]', 'data-delpay'),
      last.id);
    await page.click('#pay-list .pay-row:first-child [data-delpay]');
    await h.waitStatus(page, 'Paiement retiré.');
    const left = (await harness.ok('load_workspace')).paiements;
    assert.equal(left.length, 29);
    assert.ok(!left.some((p) => p.id === last.id));
    assert.equal((await h.texts(page, '#pay-list .pay-row > span:first-child'))[0],
      '05/2002 · T2 Montpellier · Lina Morvel · 728.5 €');
    assert.deepEqual(page.errors, []);
  }));

test('a payment entered in the form is stored paid, and the form shows the current month again', () =>
  h.withHarness(async (harness) => {
    const { bienId, locId } = await h.seedBienWithTenant(harness);
    const ws = await harness.ok('load_workspace');
    const page = await h.openPage(browser(), harness.url);
    await page.click('nav [data-view=loyer]');
    assert.equal(await page.inputValue('#pay-bien'), bienId);
    assert.equal(await page.inputValue('#pay-loc'), locId);
    assert.equal(await page.inputValue('#pay-montant'), '750');
    await page.fill('#pay-mois', '');
    await page.fill('#pay-annee', '1999');
    await page.fill('#pay-montant', '640');
    await page.click('#form-pay button[type=submit]');
    await h.waitStatus(page, 'Paiement enregistré (pas de doublon le même mois).');
    const [paid] = (await harness.ok('load_workspace')).paiements;
    assert.deepEqual([paid.bien_id, paid.locataire_id, paid.mois, paid.annee, paid.montant, paid.statut],
      [bienId, locId, 0, 1999, 640, 'paye']);
    assert.equal(await page.inputValue('#pay-mois'), String(ws.today.month));
    assert.equal(await page.inputValue('#pay-annee'), String(ws.today.year));
    assert.equal((await h.texts(page, '#pay-list .pay-row > span:first-child'))[0],
      '00/1999 · T2 Montpellier · Lina Morvel · 640 €');
    assert.deepEqual(page.errors, []);
  }));

test('a receipt is written from a payment row', () =>
  h.withHarness(async (harness) => {
    const { locId } = await h.seedBienWithTenant(harness);
    const ws = await harness.ok('mark_paid', { locataireId: locId, mois: 2, annee: 2026 });
    const page = await h.openPage(browser(), harness.url);
    await page.click('nav [data-view=loyer]');
    await page.click('#pay-list [data-quit]');
    await h.waitStatus(page, /^(?!v0)/);
    const status = await page.textContent('#status');
    assert.match(status, new RegExp('^Quittance HTML : .*quittance-2026-02-' +
      ws.paiements[0].id.slice(0, 8) + '\\.html$'), status);
    assert.deepEqual(page.errors, []);
  }));

test('a charge is added and removed', () =>
  h.withHarness(async (harness) => {
    const { bienId } = await h.seedBienWithTenant(harness);
    const page = await h.openPage(browser(), harness.url);
    await page.click('nav [data-view=loyer]');
    assert.equal(await page.inputValue('#ch-bien'), bienId);
    await page.selectOption('#ch-cat', 'copro');
    await page.fill('#ch-lib', 'Syndic & co');
    await page.fill('#ch-montant', '1200');
    await page.click('#form-charge button[type=submit]');
    await h.waitStatus(page, 'Charge enregistrée (étalée / 12 dans le cash-flow).');
    assert.deepEqual(await h.texts(page, '#ch-list .pay-row > span'),
      ['T2 Montpellier · copro · Syndic & co · 1200 € / an']);
    const [charge] = (await harness.ok('load_workspace')).charges;
    assert.deepEqual([charge.bien_id, charge.categorie, charge.libelle, charge.montant],
      [bienId, 'copro', 'Syndic & co', 1200]);
    assert.equal(await page.textContent('#cf-total'), '50 € / mois');

    await page.click('#ch-list [data-delch]');
    await h.waitStatus(page, 'Charge retirée du cash-flow.');
    assert.deepEqual((await harness.ok('load_workspace')).charges, []);
    assert.equal(await page.textContent('#ch-list'), '');
    assert.deepEqual(page.errors, []);
  }));
