'use strict';

// axe-core run over each of the five views of a populated portfolio, in
// Chromium against the harness.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const h = require('./helpers');

const browser = h.browserForFile();

const AXE = require.resolve('axe-core');
const VIEWS = ['today', 'bien', 'loyer', 'lorvisse', 'sync'];

// The violations that axe finds in what the page shows now.
async function violations(page) {
  const found = await page.evaluate(async () => {
    const results = await window.axe.run(document, { resultTypes: ['violations'] });
    return results.violations.map((v) => ({
      id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')),
    }));
  });
  return found;
}

test('no view has an accessibility fault that axe finds', () =>
  h.withHarness(async (harness) => {
    await harness.ok('save_bailleur', {
      payload: { nom: 'Aurel Vennic', telephone: '', adresse: '', code_postal: '', ville: '', email: '' },
    });
    const { locId } = await h.seedBienWithTenant(harness);
    await harness.ok('mark_paid', { locataireId: locId, mois: 1, annee: 2026 });
    await harness.ok('save_charge', { payload: { id: '', bien_id: '', categorie: 'copro',
      libelle: 'Syndic', montant: 1200 } });
    // Enough turns for the conversation to scroll.
    for (let i = 1; i <= 12; i += 1) await harness.ok('ask_lorvisse', { message: 'Question ' + i + ' ?' });
    const page = await h.openPage(browser(), harness.url);
    await page.addScriptTag({ path: AXE });
    const found = [];
    for (const view of VIEWS) {
      if (view === 'bien') await page.click('#bien-list .card');
      else await page.click('nav [data-view=' + view + ']');
      for (const violation of await violations(page)) found.push({ view, ...violation });
    }
    const grave = found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
    assert.deepEqual(grave, [], 'serious or critical faults');
    assert.deepEqual(found, [], 'lesser faults');
    assert.deepEqual(page.errors, []);
  }));
