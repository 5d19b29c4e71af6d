'use strict';

// A populated portfolio: the layout of the style sheet, checked by position
// and colour, with screenshots left in the build folder for a person to see.

const assert = require('node:assert/strict');
const path = require('node:path');
const { test } = require('node:test');
const h = require('./helpers');

const browser = h.browserForFile();

async function populate(harness) {
  await harness.ok('save_bailleur', {
    payload: { nom: 'Aurel Vennic', telephone: '06 00 00 00 00', adresse: '1 place Haute',
      code_postal: '34000', ville: 'Montpellier', email: 'aurel@example.org' },
  });
  const a = await h.seedBienWithTenant(harness);
  await h.seedBienWithTenant(harness, {
    bien: { nom: 'Maison Sète', type_bien: 'maison', ville: 'Sète', code_postal: '34200',
      prix_achat: 240000, credit_mensualite: 1100 },
    loc: { nom: 'Yann Orsel', loyer: 980, charges: 20 },
  });
  await harness.ok('save_bien', { payload: { id: '', nom: 'Parking Gare', type_bien: 'parking',
    ville: 'Nîmes', code_postal: '30000', prix_achat: 18000 } });
  for (const mois of [1, 2, 3]) {
    await harness.ok('mark_paid', { locataireId: a.locId, mois, annee: new Date().getUTCFullYear() });
  }
  await harness.ok('save_charge', { payload: { id: '', bien_id: a.bienId, categorie: 'taxe_fonciere',
    libelle: 'Taxe foncière', montant: 900 } });
}

test('a populated portfolio is laid out as a dark rail and main area with cards', async () => {
  const harness = await h.startHarness();
  try {
    await populate(harness);
    const page = await h.openPage(browser(), harness.url);
    const style = (selector, property) =>
      page.$eval(selector, (el, p) => getComputedStyle(el)[p], property);
    assert.equal(await style('body', 'backgroundColor'), 'rgb(7, 17, 31)');
    const rail = await page.locator('aside.rail').boundingBox();
    const main = await page.locator('main').boundingBox();
    assert.deepEqual([rail.x, rail.width], [0, 240]);
    assert.equal(main.x, 240);
    assert.equal(await style('.rail', 'borderRightColor'), 'rgb(36, 64, 85)');
    assert.equal(await style('#btn-new-bien', 'color'), 'rgb(6, 17, 30)');
    assert.equal(await style('.card', 'backgroundColor'), 'rgb(15, 29, 46)');
    assert.equal(await style('.card', 'cursor'), 'pointer');
    const cards = await page.locator('.card').evaluateAll((nodes) =>
      nodes.map((n) => n.getBoundingClientRect().top));
    assert.equal(cards.length, 3);
    assert.equal(cards[0], cards[1], 'the cards share a row');
    // The cash-flow card sits at the bottom of the rail.
    const railCard = await page.locator('.rail-card').boundingBox();
    assert.ok(railCard.y + railCard.height > rail.height - 40, JSON.stringify(railCard));
    await page.screenshot({ path: path.join(h.BUILD_DIR, 'page-portfolio.png') });

    await page.click('nav [data-view=loyer]');
    assert.equal(await style('.cal td.paye', 'backgroundColor'), 'rgb(18, 53, 38)');
    assert.equal(await style('.cal td.who', 'textAlign'), 'left');
    await page.screenshot({ path: path.join(h.BUILD_DIR, 'page-loyers.png'), fullPage: true });
    await page.click('nav [data-view=sync]');
    assert.equal(await style('#import-backup', 'display'), 'none');
    await page.screenshot({ path: path.join(h.BUILD_DIR, 'page-reglages.png'), fullPage: true });
    await page.click('nav [data-view=bien]');
    await page.screenshot({ path: path.join(h.BUILD_DIR, 'page-bien.png'), fullPage: true });
    assert.deepEqual(page.errors, []);
  } finally {
    await harness.stop();
  }
});

// Everything that could be cut off at the right: the controls, and the boxes
// that hold names. Each gives what lies outside the viewport or its box.
async function overflows(page) {
  return page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const shown = (el) => el.getClientRects().length > 0;
    const controls = [...document.querySelectorAll('input, select, textarea, button, label.file-btn')]
      .filter(shown)
      .filter((el) => {
        const box = el.getBoundingClientRect();
        return box.left < 0 || box.right > width + 0.5;
      })
      .map((el) => el.id || el.textContent.trim() || el.tagName);
    const spills = [...document.querySelectorAll('.card, .card h3, .alert, .pay-row, .bubble, main')]
      .filter(shown)
      .filter((el) => el.scrollWidth > el.clientWidth + 1)
      .map((el) => el.className || el.tagName);
    return { controls, spills };
  });
}

test('long names keep every control in view at the smallest window size', () =>
  h.withHarness(async (harness) => {
    const spaced = 'Appartement rénové avec terrasse plein sud, quartier Beaux-Arts';
    const unbroken = 'Résidence' + 'X'.repeat(54);
    assert.equal(spaced.length, 63);
    assert.equal(unbroken.length, 63);
    await h.seedBienWithTenant(harness, { bien: { nom: spaced }, loc: { nom: 'Locataire ' + spaced } });
    await h.seedBienWithTenant(harness, { bien: { nom: unbroken, ville: unbroken }, loc: { nom: unbroken } });
    const { bienId, locId } = await h.seedBienWithTenant(harness, { bien: { nom: 'Court' } });
    await harness.ok('save_paiement', { payload: { id: '', bien_id: bienId, locataire_id: locId,
      mois: 1, annee: 2020, montant: 750, statut: 'paye', date_paiement: '' } });
    await harness.ok('save_charge', { payload: { id: '', bien_id: bienId, categorie: 'autre',
      libelle: unbroken, montant: 100 } });
    await harness.ok('ask_lorvisse', { message: unbroken });
    const page = await h.openPage(browser(), harness.url);
    await page.setViewportSize({ width: 960, height: 680 });
    // The payment form offers the long name first.
    await page.click('nav [data-view=loyer]');
    assert.equal(await page.$eval('#pay-bien option', (o) => o.textContent), spaced);
    const seen = {};
    for (const view of ['today', 'bien', 'loyer', 'lorvisse', 'sync']) {
      if (view === 'bien') await page.click('#bien-list .card >> nth=1');
      else await page.click('nav [data-view=' + view + ']');
      seen[view] = await overflows(page);
      await page.screenshot({ path: path.join(h.BUILD_DIR, 'page-960-' + view + '.png'), fullPage: true });
    }
    const none = { controls: [], spills: [] };
    assert.deepEqual(seen, { today: none, bien: none, loyer: none, lorvisse: none, sync: none });
    assert.deepEqual(page.errors, []);
  }));
