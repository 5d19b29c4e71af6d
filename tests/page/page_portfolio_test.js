'use strict';

// The portfolio and property views, driven in Chromium against the harness.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const h = require('./helpers');

const browser = h.browserForFile();


test('an empty portfolio shows the zero figures, empty texts and the landlord alert', () =>
  h.withHarness(async (harness) => {
    const ws = await harness.ok('load_workspace');
    const page = await h.openPage(browser(), harness.url);
    assert.equal(await page.textContent('#status'), 'v0.2.0 · ' + ws.data_dir);
    assert.ok(ws.data_dir.startsWith(harness.home), ws.data_dir);
    assert.equal(await page.textContent('#cf-total'), '0 € / mois');
    assert.equal(await page.textContent('#cf-note'), '0 bien(s) · 0 vacant(s) · local');
    assert.equal(await page.textContent('#bien-list'),
      'Aucun bien. Ajoutez le premier — ça reste sur cette machine.');
    assert.equal(await page.textContent('#cal-wrap'), 'Aucun locataire actif.');
    assert.equal(await page.textContent('#cal-caption'),
      'Année ' + ws.today.year + ' — clic sur une case rouge pour encaisser.');
    assert.deepEqual(await h.texts(page, '#today-alerts > .alert'),
      ['Quittances — renseignez le nom du bailleur dans Réglages.']);
    assert.deepEqual(await h.texts(page, '#today-alerts > .alert strong'), ['Quittances']);
    assert.equal(await page.inputValue('#pay-mois'), String(ws.today.month));
    assert.equal(await page.inputValue('#pay-annee'), String(ws.today.year));
    assert.equal(await page.inputValue('#sync-url'), ws.sync.base_url || 'https://halvemont.example');
    assert.equal(await page.textContent('#sync-meta'), 'Pas de token — Lorvisse reste locale. ');
    assert.deepEqual(await h.shownViews(page), ['view-today']);

    await page.click('#today-alerts .alert.clickable');
    assert.deepEqual(await h.shownViews(page), ['view-sync']);
    assert.deepEqual(await h.texts(page, 'nav button.active'), ['Réglages']);
    assert.deepEqual(page.errors, []);
  }));

test('a property and its tenant are created through the forms', () =>
  h.withHarness(async (harness) => {
    const page = await h.openPage(browser(), harness.url);
    await page.click('#btn-new-bien');
    assert.deepEqual(await h.shownViews(page), ['view-bien']);
    await page.fill('#bien-nom', 'T2 Montpellier');
    await page.selectOption('#bien-type', 'maison');
    await page.fill('#bien-ville', 'Montpellier');
    await page.fill('#bien-cp', '34000');
    await page.fill('#bien-adresse', ' 3 rue Basse ');
    await page.fill('#bien-surface', '45');
    await page.fill('#bien-prix', '150000');
    await page.fill('#bien-credit', '600');
    await page.fill('#bien-notes', 'Deux pièces\nsur cour');
    await page.click('#form-bien button[type=submit]');
    await h.waitStatus(page, 'Bien enregistré en local.');
    assert.deepEqual(await h.shownViews(page), ['view-today']);

    const [bien] = (await harness.ok('load_workspace')).biens;
    assert.equal(bien.nom, 'T2 Montpellier');
    assert.equal(bien.type_bien, 'maison');
    assert.equal(bien.adresse, ' 3 rue Basse ', 'texts are sent untrimmed');
    assert.equal(bien.notes, 'Deux pièces\nsur cour');
    assert.deepEqual([bien.surface, bien.prix_achat, bien.credit_mensualite], [45, 150000, 600]);
    assert.deepEqual(await h.texts(page, '#bien-list .card h3'), ['T2 Montpellier']);
    assert.equal(await page.getAttribute('#bien-list .card', 'data-id'), bien.id);
    assert.equal(await page.textContent('#bien-list .card strong'), '-600 €');
    assert.equal(await page.getAttribute('#bien-list .card strong', 'class'), 'bad');
    assert.equal(await page.textContent('#bien-list .card .meta'), '0.0 % brut');

    await page.click('#bien-list .card');
    assert.deepEqual(await h.shownViews(page), ['view-bien']);
    assert.equal(await page.inputValue('#bien-id'), bien.id);
    assert.equal(await page.inputValue('#bien-nom'), 'T2 Montpellier');
    assert.equal(await page.inputValue('#bien-type'), 'maison');
    await page.fill('#loc-nom', 'Lina Morvel');
    await page.fill('#loc-email', 'lina@example.org');
    await page.fill('#loc-entree', '2024-03-01');
    await page.fill('#loc-loyer', '700');
    await page.fill('#loc-charges', '50');
    await page.click('#form-loc button[type=submit]');
    await h.waitStatus(page, 'Locataire enregistré.');
    assert.deepEqual(await h.shownViews(page), ['view-bien']);

    const ws = await harness.ok('load_workspace');
    assert.equal(ws.locataires.length, 1);
    const loc = ws.locataires[0];
    assert.equal(loc.bien_id, bien.id);
    assert.equal(loc.nom, 'Lina Morvel');
    assert.equal(loc.email, 'lina@example.org');
    assert.equal(loc.date_entree, '2024-03-01');
    assert.equal(loc.date_sortie, '');
    assert.deepEqual([loc.loyer, loc.charges, loc.depot_garantie, loc.actif], [700, 50, 0, true]);
    assert.equal(await page.inputValue('#loc-id'), loc.id);
    assert.equal(await page.inputValue('#loc-depot'), '', 'a 0 amount shows as an empty field');
    assert.equal(await page.textContent('#cf-total'), '150 € / mois');
    assert.match(await page.textContent('#bien-list .card'), /150 € cash-flow · Lina Morvel/);
    assert.equal(await page.getAttribute('#bien-list .card strong', 'class'), 'ok');
    assert.deepEqual(page.errors, []);
  }));

test('a former tenant is shown again and saving makes the same record active', () =>
  h.withHarness(async (harness) => {
    const { bienId, locId } = await h.seedBienWithTenant(harness);
    const page = await h.openPage(browser(), harness.url);
    const dialogs = [];
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      dialog.accept();
    });
    await page.click('#bien-list .card');
    await page.click('#btn-end-loc');
    await h.waitStatus(page, 'Bien vacant.');
    assert.deepEqual(dialogs, ['Marquer ce locataire comme parti ? Le bien redevient vacant.']);
    assert.deepEqual(await h.shownViews(page), ['view-today']);
    assert.equal((await harness.ok('load_workspace')).locataires[0].actif, false);
    assert.deepEqual(await h.texts(page, '#today-alerts .alert'),
      ['Quittances — renseignez le nom du bailleur dans Réglages.', 'Vacant — T2 Montpellier']);

    await page.click('#bien-list .card');
    assert.equal(await page.inputValue('#loc-id'), locId);
    await page.click('#form-loc button[type=submit]');
    await h.waitStatus(page, 'Locataire enregistré.');
    const ws = await harness.ok('load_workspace');
    assert.equal(ws.locataires.length, 1);
    assert.deepEqual([ws.locataires[0].id, ws.locataires[0].bien_id, ws.locataires[0].actif],
      [locId, bienId, true]);
    assert.deepEqual(page.errors, []);
  }));

test('a move-in date stored in another form survives saving the tenant again', () =>
  h.withHarness(async (harness) => {
    const { locId } = await h.seedBienWithTenant(harness, { loc: { date_entree: '1er mars 2024' } });
    const page = await h.openPage(browser(), harness.url);
    await page.click('#bien-list .card');
    assert.equal(await page.inputValue('#loc-entree'), '');
    await page.fill('#loc-tel', '0601');
    await page.click('#form-loc button[type=submit]');
    await h.waitStatus(page, 'Locataire enregistré.');
    const saved = (await harness.ok('load_workspace')).locataires[0];
    assert.deepEqual([saved.id, saved.telephone, saved.date_entree], [locId, '0601', '1er mars 2024']);

    // A date typed into the field replaces the kept text.
    await page.fill('#loc-entree', '2024-04-02');
    await page.click('#form-loc button[type=submit]');
    await h.eventually(async () =>
      (await harness.ok('load_workspace')).locataires[0].date_entree === '2024-04-02',
    'the typed date saved');
    assert.deepEqual(page.errors, []);
  }));

test('a property named with spaces only is refused and nothing changes', () =>
  h.withHarness(async (harness) => {
    const before = await harness.ok('load_workspace');
    const page = await h.openPage(browser(), harness.url);
    await page.click('#btn-new-bien');
    await page.fill('#bien-nom', '   ');
    await page.fill('#bien-ville', 'Sète');
    await page.click('#form-bien button[type=submit]');
    await h.waitStatus(page, 'Nom du bien requis');
    assert.deepEqual(await h.shownViews(page), ['view-bien']);
    assert.equal(await page.inputValue('#bien-nom'), '   ');
    assert.equal(await page.inputValue('#bien-ville'), 'Sète');
    assert.equal(await page.textContent('#bien-list'),
      'Aucun bien. Ajoutez le premier — ça reste sur cette machine.');
    assert.deepEqual((await harness.ok('load_workspace')).biens, before.biens);
    assert.deepEqual(page.errors, []);
  }));

test('a tenant saved before its property and an end with no tenant are refused by the page', () =>
  h.withHarness(async (harness) => {
    const page = await h.openPage(browser(), harness.url);
    await page.click('#btn-new-bien');
    await page.fill('#loc-nom', 'Lina Morvel');
    await page.click('#form-loc button[type=submit]');
    await h.waitStatus(page, 'Enregistrez d\'abord le bien.');
    await page.click('#btn-end-loc');
    await h.waitStatus(page, 'Aucun locataire à clôturer.');
    assert.deepEqual((await harness.ok('load_workspace')).locataires, []);
    assert.deepEqual(page.errors, []);
  }));

test('names with ampersands and angle brackets are shown as typed', () =>
  h.withHarness(async (harness) => {
    const nom = 'Duo & Co <b>gras</b> "T3"';
    const tenant = 'Lou <script>x</script> & fils';
    await h.seedBienWithTenant(harness, { bien: { nom, ville: '<i>Nîmes</i>' }, loc: { nom: tenant } });
    const page = await h.openPage(browser(), harness.url);
    assert.deepEqual(await h.texts(page, '#bien-list .card h3'), [nom]);
    assert.equal(await page.$$eval('#bien-list b, #bien-list i, #cal-wrap script', (n) => n.length), 0);
    assert.match(await page.textContent('#bien-list .card'), /<i>Nîmes<\/i>/);
    assert.match(await page.textContent('#bien-list .card'), new RegExp(' cash-flow · Lou <script>'));
    assert.deepEqual(await h.texts(page, '#pay-bien option'), [nom]);
    assert.deepEqual(await h.texts(page, '#pay-loc option'), [tenant]);
    assert.equal(await page.textContent('#cal-wrap .who'), tenant + '750 €');
    assert.match((await h.texts(page, '#today-alerts .alert'))[1], /Lou <script>x<\/script> & fils · Duo & Co <b>gras<\/b> "T3"/);
    await page.click('#bien-list .card');
    assert.equal(await page.inputValue('#bien-nom'), nom);
    assert.deepEqual(page.errors, []);
  }));

test('confirmations answered no call nothing', () =>
  h.withHarness(async (harness) => {
    const { locId } = await h.seedBienWithTenant(harness);
    const before = await harness.ok('load_workspace');
    const page = await h.openPage(browser(), harness.url);
    const dialogs = [];
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      dialog.dismiss();
    });
    const status = await page.textContent('#status');
    await page.click('#bien-list .card');
    await page.click('#btn-del-bien');
    await page.click('#btn-end-loc');
    assert.deepEqual(await h.shownViews(page), ['view-bien']);
    assert.equal(await page.inputValue('#loc-id'), locId);
    await page.click('nav [data-view=sync]');
    await page.click('#btn-pull');
    await page.setInputFiles('#import-backup', {
      name: 'backup.json', mimeType: 'application/json', buffer: Buffer.from('{"biens": []}'),
    });
    await h.eventually(() => dialogs.length === 4, 'the import confirmation');
    assert.deepEqual(dialogs, [
      'Supprimer ce bien, ses locataires, loyers et charges ?',
      'Marquer ce locataire comme parti ? Le bien redevient vacant.',
      'Écraser le portefeuille local avec la sauvegarde du site ?',
      'Remplacer le portefeuille local par ce fichier ?',
    ]);
    assert.equal(await page.textContent('#status'), status);
    const afterAll = await harness.ok('load_workspace');
    assert.deepEqual([afterAll.biens, afterAll.locataires], [before.biens, before.locataires]);
    assert.deepEqual(page.errors, []);
  }));

test('amounts are whole euros rounded half up and yields have one decimal', () =>
  h.withHarness(async (harness) => {
    // Cash-flows of -2.5, 1234.5 and 0, through amounts that the page's own
    // fields could not take.
    await harness.ok('save_bien', { payload: { id: '', nom: 'A', credit_mensualite: 2.5 } });
    await h.seedBienWithTenant(harness, {
      bien: { nom: 'B', credit_mensualite: 0, prix_achat: 277400 }, loc: { loyer: 1234.5, charges: 0 },
    });
    await h.seedBienWithTenant(harness, {
      bien: { nom: 'C', credit_mensualite: 750, prix_achat: 0 }, loc: { nom: 'Zoé' },
    });
    const page = await h.openPage(browser(), harness.url);
    const cards = await page.$$eval('#bien-list .card', (nodes) => nodes.map((n) => ({
      amount: n.querySelector('strong').textContent,
      cls: n.querySelector('strong').className,
      meta: n.querySelector('.meta').textContent,
    })));
    assert.deepEqual(cards, [
      { amount: '-2 €', cls: 'bad', meta: '—' },
      { amount: '1\u202f235 €', cls: 'ok', meta: '5.3 % brut' },
      { amount: '0 €', cls: 'ok', meta: '—' },
    ]);
    assert.equal(await page.textContent('#cf-total'), '1\u202f232 € / mois');
    assert.equal(await page.textContent('#cf-note'), '3 bien(s) · 1 vacant(s) · local');
    assert.deepEqual(page.errors, []);
  }));

test('amount fields take cents while the month and the year stay whole numbers', () =>
  h.withHarness(async (harness) => {
    // Amounts with cents, as a backup or the site may bring them.
    const { locId } = await h.seedBienWithTenant(harness, { loc: { loyer: 650.55, charges: 12.3 } });
    const page = await h.openPage(browser(), harness.url);
    const valid = (id, value) => page.$eval('#' + id, (field, v) => {
      field.value = v;
      return field.checkValidity();
    }, value);
    const cases = [
      ['bien-surface', '45.5', true], ['bien-prix', '150000.99', true], ['bien-credit', '600.01', true],
      ['loc-loyer', '650.50', true], ['loc-charges', '12.30', true], ['loc-depot', '1300.1', true],
      ['pay-montant', '662.85', true], ['ch-montant', '1234.56', true],
      ['pay-mois', '3.5', false], ['pay-annee', '2026.5', false], ['pay-mois', '3', true],
      ['loc-loyer', '-0.01', false],
    ];
    for (const [id, value, expected] of cases) {
      assert.equal(await valid(id, value), expected, id + ' = ' + value);
    }

    // The stored amounts with cents do not block their form.
    await page.click('#bien-list .card');
    assert.equal(await page.inputValue('#loc-loyer'), '650.55');
    await page.fill('#loc-charges', '12.35');
    await page.click('#form-loc button[type=submit]');
    await h.waitStatus(page, 'Locataire enregistré.');
    const [loc] = (await harness.ok('load_workspace')).locataires;
    assert.deepEqual([loc.id, loc.loyer, loc.charges], [locId, 650.55, 12.35]);

    await page.fill('#bien-surface', '45.5');
    await page.click('#form-bien button[type=submit]');
    await h.waitStatus(page, 'Bien enregistré en local.');
    assert.equal((await harness.ok('load_workspace')).biens[0].surface, 45.5);
    assert.deepEqual(page.errors, []);
  }));

test('a new property saved twice stays one property, and its tenant can follow', () =>
  h.withHarness(async (harness) => {
    const page = await h.openPage(browser(), harness.url);
    await page.click('#btn-new-bien');
    await page.fill('#bien-nom', 'T2 Montpellier');
    await page.click('#form-bien button[type=submit]');
    await h.waitStatus(page, 'Bien enregistré en local.');
    const [bien] = (await harness.ok('load_workspace')).biens;
    assert.equal(await page.inputValue('#bien-id'), bien.id);

    // The Bien tab again: the same form, now for the property just created.
    await page.click('nav [data-view=bien]');
    await page.fill('#bien-ville', 'Montpellier');
    await h.clearStatus(page);
    await page.click('#form-bien button[type=submit]');
    await h.waitStatus(page, 'Bien enregistré en local.');
    let ws = await harness.ok('load_workspace');
    assert.deepEqual(ws.biens.map((b) => [b.id, b.ville]), [[bien.id, 'Montpellier']]);

    await page.click('nav [data-view=bien]');
    await page.fill('#loc-nom', 'Lina Morvel');
    await page.click('#form-loc button[type=submit]');
    await h.waitStatus(page, 'Locataire enregistré.');
    ws = await harness.ok('load_workspace');
    assert.equal(ws.biens.length, 1);
    assert.deepEqual(ws.locataires.map((l) => [l.bien_id, l.nom]), [[bien.id, 'Lina Morvel']]);
    assert.deepEqual(page.errors, []);
  }));

test('a kept date shows under its field, and any edit of the field drops it', () =>
  h.withHarness(async (harness) => {
    await h.seedBienWithTenant(harness, { loc: { date_entree: '01/09/2020', date_sortie: '' } });
    const page = await h.openPage(browser(), harness.url);
    const note = (id) => page.$eval('#' + id + '-kept', (n) => ({
      shown: getComputedStyle(n).display !== 'none', text: n.textContent,
    }));
    await page.click('#bien-list .card');
    assert.equal(await page.inputValue('#loc-entree'), '');
    assert.deepEqual(await note('loc-entree'), { shown: true, text: 'Date enregistrée : 01/09/2020' });
    assert.equal(await page.getAttribute('#loc-entree', 'title'), 'Date enregistrée : 01/09/2020');
    assert.equal((await note('loc-sortie')).shown, false);

    // A date typed and then cleared: the field is empty, so is what is sent.
    await page.fill('#loc-entree', '2024-05-01');
    await page.fill('#loc-entree', '');
    assert.equal((await note('loc-entree')).shown, false);
    assert.equal(await page.getAttribute('#loc-entree', 'title'), null);
    await page.click('#form-loc button[type=submit]');
    await h.waitStatus(page, 'Locataire enregistré.');
    assert.equal((await harness.ok('load_workspace')).locataires[0].date_entree, '');
    assert.equal((await note('loc-entree')).shown, false);
    assert.deepEqual(page.errors, []);
  }));
