// The page of Halvemont Desktop. It keeps one copy of the last workspace that
// the program sent, draws every view from it, and changes data only through
// the program's named commands; it stores nothing and talks to no server.
// Wrapped in one function so that nothing leaks into the global scope shared
// with the program's own injected script.
(() => {
  'use strict';

  // The program's command function; absent when the page is opened in a plain
  // browser, where no command can be called.
  const invoke = window.__HALVEMONT__?.core?.invoke;

  const SITE_ORIGIN = 'https://halvemont.example';
  const OUTSIDE_TEXT =
    'Ouvrez cette interface dans l\'application Halvemont Desktop, pas dans un navigateur.';
  const MOIS_COURT = ['J', 'F', 'M', 'A', 'M', 'J', 'J', 'A', 'S', 'O', 'N', 'D'];
  const EURO_FORMAT = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 0 });
  const NOT_UTF8_TEXT = 'Backup refusé : le fichier n\'est pas en UTF-8.';
  const KEPT_DATE_PREFIX = 'Date enregistrée : ';

  // Returns the model used before the first load: empty lists and objects.
  function emptyModel() {
    return {
      biens: [], locataires: [], paiements: [], charges: [], chat: [], calendar: [],
      portfolio: {}, sync: {}, today: {}, bailleur: {},
    };
  }

  let workspace = emptyModel();
  // The month and year of the last render, used by the alerts' "Encaisser".
  let currentMonth = 0;
  let currentYear = 0;

  const $ = (id) => document.getElementById(id);

  // Turns a value into text safe to place in markup; missing or empty gives ''.
  function escapeHtml(value) {
    if (value === undefined || value === null || value === '') return '';
    return String(value)
      .replace(/&/g, '&amp;')
      .replace(/</g, '&lt;')
      .replace(/>/g, '&gt;')
      .replace(/"/g, '&quot;');
  }

  // Reads a value as a finite number; anything else counts as 0.
  function toNumber(value) {
    const n = typeof value === 'number' ? value : Number(value);
    return Number.isFinite(n) ? n : 0;
  }

  // Writes an amount as whole euros in the French format, halves rounded up.
  function euro(value) {
    // Math.round takes halves towards +infinity (-2.5 gives -2); adding 0
    // turns a -0 into 0 so that nothing prints "-0 €".
    return EURO_FORMAT.format(Math.round(toNumber(value)) + 0) + ' €';
  }

  function list(key) {
    const value = workspace[key];
    return Array.isArray(value) ? value : [];
  }

  function object(key) {
    const value = workspace[key];
    return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
  }

  function setStatus(text) {
    $('status').textContent = text;
  }

  // Text of a rejected call: the program rejects with a plain string, which is
  // shown exactly as it came.
  function rejectionText(reason) {
    if (typeof reason === 'string') return reason;
    if (reason && typeof reason.message === 'string') return reason.message;
    return String(reason);
  }

  // Calls a command; a rejection goes to the status line and gives null, so
  // that the caller changes nothing. Outside the program nothing can be called.
  async function call(cmd, args, { silent = false } = {}) {
    if (!invoke) {
      if (!silent) setStatus(OUTSIDE_TEXT);
      return null;
    }
    try {
      return { value: await invoke(cmd, args === undefined ? {} : args) };
    } catch (reason) {
      if (!silent) setStatus(rejectionText(reason));
      return null;
    }
  }

  // Takes a workspace as the new model and draws it.
  function setModel(value) {
    if (value && typeof value === 'object' && !Array.isArray(value)) {
      workspace = value;
      render();
    }
  }

  // Loads the workspace, draws it and shows the version line.
  async function refresh(options) {
    const reply = await call('load_workspace', undefined, options);
    if (!reply) return false;
    setModel(reply.value);
    setStatus('v' + (workspace.version || '0.2') + ' · ' + (workspace.data_dir || 'local'));
    return true;
  }

  // Shows one view and marks its navigation button.
  function show(name) {
    for (const view of document.querySelectorAll('.view')) {
      view.classList.toggle('hidden', view.id !== 'view-' + name);
    }
    for (const button of document.querySelectorAll('nav [data-view]')) {
      button.classList.toggle('active', button.dataset.view === name);
    }
    // A box that is not displayed ignores its scroll position, so a drawing
    // made while this view was hidden left the conversation at its start.
    if (name === 'lorvisse') scrollChatToEnd();
  }

  function bienName(id) {
    const bien = list('biens').find((b) => b.id === id);
    return bien && bien.nom ? bien.nom : 'bien';
  }

  function locataireName(id) {
    const loc = list('locataires').find((l) => l.id === id);
    return loc && loc.nom ? loc.nom : '';
  }

  // Draws everything from the model.
  function render() {
    renderRail();
    renderCards();
    renderBienChoices();
    fillLocs();
    renderMonth();
    renderAlerts();
    renderCalendar();
    renderPayments();
    renderChat();
    renderSync();
    renderBailleur();
    renderCharges();
  }

  function renderRail() {
    const portfolio = object('portfolio');
    $('cf-total').textContent = euro(portfolio.cashflow_mensuel) + ' / mois';
    $('cf-note').textContent =
      (portfolio.nb_biens ?? 0) + ' bien(s) · ' + (portfolio.vacants ?? 0) + ' vacant(s) · local';
  }

  function yieldText(value) {
    if (typeof value !== 'number' || !Number.isFinite(value)) return '—';
    return value.toFixed(1) + ' % brut';
  }

  function cardHtml(bien) {
    const cls = toNumber(bien.cashflow) >= 0 ? 'ok' : 'bad';
    return '<article class="card" data-id="' + escapeHtml(bien.id) + '">' +
      '<div class="eyebrow">' + (escapeHtml(bien.type_bien) || 'bien') + '</div>' +
      '<h3>' + escapeHtml(bien.nom) + '</h3>' +
      '<p>' + escapeHtml(bien.ville) + ' ' + escapeHtml(bien.code_postal) + '</p>' +
      '<p><strong class="' + cls + '">' + euro(bien.cashflow) + '</strong> cash-flow · ' +
      escapeHtml(bien.locataire) + '</p>' +
      '<p class="meta">' + yieldText(bien.rendement_brut) + '</p>' +
      '</article>';
  }

  function renderCards() {
    const biens = list('biens');
    $('bien-list').innerHTML = biens.length
      ? biens.map(cardHtml).join('')
      : '<p class="muted">Aucun bien. Ajoutez le premier — ça reste sur cette machine.</p>';
  }

  function renderBienChoices() {
    const options = list('biens')
      .map((b) => '<option value="' + escapeHtml(b.id) + '">' + escapeHtml(b.nom) + '</option>')
      .join('');
    $('pay-bien').innerHTML = options;
    $('ch-bien').innerHTML = options;
  }

  // Offers the active tenants of the property chosen in the payment form, and
  // proposes the first one's rent plus charges as the amount.
  function fillLocs() {
    const bienId = $('pay-bien').value;
    const locs = list('locataires').filter((l) => l.bien_id === bienId && l.actif !== false);
    $('pay-loc').innerHTML = locs
      .map((l) => '<option value="' + escapeHtml(l.id) + '">' + escapeHtml(l.nom) + '</option>')
      .join('');
    if (locs.length) $('pay-montant').value = toNumber(locs[0].loyer) + toNumber(locs[0].charges);
  }

  function renderMonth() {
    const today = object('today');
    // The local clock stands in only before the first load; the program's
    // month and year are those of UTC.
    const now = new Date();
    currentMonth = today.month ?? now.getMonth() + 1;
    currentYear = today.year ?? now.getFullYear();
    $('pay-mois').value = currentMonth;
    $('pay-annee').value = currentYear;
  }

  function alertHtml(title, rest, extra = '', attrs = ' class="alert"') {
    return '<div' + attrs + '><strong>' + title + '</strong>' + rest + extra + '</div>';
  }

  function renderAlerts() {
    const today = object('today');
    const parts = [];
    if (!object('bailleur').nom) {
      parts.push(alertHtml('Quittances', ' — renseignez le nom du bailleur dans Réglages.', '',
        ' class="alert clickable" data-go="sync"'));
    }
    for (const name of Array.isArray(today.vacants) ? today.vacants : []) {
      parts.push(alertHtml('Vacant', ' — ' + escapeHtml(name)));
    }
    for (const u of Array.isArray(today.unpaid) ? today.unpaid : []) {
      parts.push(alertHtml(
        'Loyer ' + escapeHtml(today.month_name) + ' ' + escapeHtml(currentYear),
        ' — ' + escapeHtml(u.nom) + ' · ' + escapeHtml(u.bien_nom) + ' · ' + euro(u.montant),
        '<button type="button" class="ghost act" data-encaisser="' + escapeHtml(u.locataire_id) +
          '">Encaisser</button>'));
    }
    if (!parts.length) {
      parts.push(alertHtml('Aujourd\'hui', ' — rien de bloquant. Lorvisse peut relire le cash-flow.'));
    }
    $('today-alerts').innerHTML = parts.join('');
  }

  // A month is still to come when the calendar is of this year (local clock)
  // and the month lies after the current one.
  function isFuture(mois) {
    const now = new Date();
    return currentYear === now.getFullYear() && toNumber(mois) > now.getMonth() + 1;
  }

  function cellHtml(row, cell) {
    let cls = 'manque';
    let text = '—';
    if (cell.paye === true) {
      cls = 'paye';
      text = 'ok';
    } else if (isFuture(cell.mois)) {
      cls = 'futur';
      text = '·';
    }
    return '<td class="' + cls + '" data-loc="' + escapeHtml(row.locataire_id) + '" data-mois="' +
      escapeHtml(cell.mois) + '">' + text + '</td>';
  }

  function calendarRowHtml(row) {
    const months = Array.isArray(row.months) ? row.months : [];
    return '<tr><td class="who">' + escapeHtml(row.nom) + '<div class="meta">' +
      euro(row.montant) + '</div></td>' + months.map((cell) => cellHtml(row, cell)).join('') +
      '</tr>';
  }

  function renderCalendar() {
    $('cal-caption').textContent =
      'Année ' + currentYear + ' — clic sur une case rouge pour encaisser.';
    const rows = list('calendar');
    if (!rows.length) {
      $('cal-wrap').innerHTML = '<p class="muted">Aucun locataire actif.</p>';
      return;
    }
    // The first head cell shows nothing; its text is for screen readers.
    const head = '<tr><th><span class="visually-hidden">Locataire</span></th>' +
      MOIS_COURT.map((m) => '<th>' + m + '</th>').join('') + '</tr>';
    $('cal-wrap').innerHTML = '<table class="cal"><thead>' + head + '</thead><tbody>' +
      rows.map(calendarRowHtml).join('') + '</tbody></table>';
  }

  function paymentHtml(p) {
    const text = String(p.mois).padStart(2, '0') + '/' + p.annee + ' · ' + bienName(p.bien_id) +
      ' · ' + locataireName(p.locataire_id) + ' · ' + String(p.montant) + ' €';
    return '<div class="pay-row"><span>' + escapeHtml(text) + '</span><span>' +
      '<button type="button" class="ghost" data-quit="' + escapeHtml(p.id) + '">Quittance</button> ' +
      '<button type="button" class="ghost" data-delpay="' + escapeHtml(p.id) + '">Annuler</button>' +
      '</span></div>';
  }

  function renderPayments() {
    $('pay-list').innerHTML = list('paiements').slice().reverse().slice(0, 24)
      .map(paymentHtml).join('');
  }

  function scrollChatToEnd() {
    const box = $('chat');
    box.scrollTop = box.scrollHeight;
  }

  function renderChat() {
    $('chat').innerHTML = list('chat')
      .map((t) => '<div class="bubble ' + escapeHtml(t.role) + '">' + escapeHtml(t.text) + '</div>')
      .join('');
    scrollChatToEnd();
  }

  function renderSync() {
    const sync = object('sync');
    $('sync-url').value = sync.base_url || SITE_ORIGIN;
    let meta = sync.token_present === true ? 'Token présent. ' : 'Pas de token — Lorvisse reste locale. ';
    if (sync.last_ping) meta += 'Ping ' + sync.last_ping + '. ';
    if (sync.last_sync) meta += 'Sync ' + sync.last_sync + '. ';
    meta += sync.last_error ?? '';
    $('sync-meta').textContent = meta;
  }

  function renderBailleur() {
    const b = object('bailleur');
    $('bail-nom').value = b.nom ?? '';
    $('bail-tel').value = b.telephone ?? '';
    $('bail-adresse').value = b.adresse ?? '';
    $('bail-cp').value = b.code_postal ?? '';
    $('bail-ville').value = b.ville ?? '';
    $('bail-email').value = b.email ?? '';
  }

  function chargeHtml(c) {
    const text = bienName(c.bien_id) + ' · ' + (c.categorie ?? '') + ' · ' + (c.libelle ?? '') +
      ' · ' + String(c.montant) + ' € / an';
    return '<div class="pay-row"><span>' + escapeHtml(text) + '</span>' +
      '<button type="button" class="ghost" data-delch="' + escapeHtml(c.id) + '">Retirer</button></div>';
  }

  function renderCharges() {
    $('ch-list').innerHTML = list('charges').map(chargeHtml).join('');
  }

  // A number field's content: its number, or 0 when empty.
  function numberField(id) {
    const text = $(id).value;
    return text === '' ? 0 : Number(text);
  }

  // A stored number as a field shows it: 0 or missing leave the field empty.
  function numberText(value) {
    return typeof value === 'number' && Number.isFinite(value) && value !== 0 ? String(value) : '';
  }

  // Selects the property's type; a type that the choice does not offer (from a
  // backup or the site) gets an option of its own, so that saving the form
  // again keeps it instead of sending an empty type.
  function setBienType(type) {
    const select = $('bien-type');
    for (const extra of select.querySelectorAll('option[data-extra]')) extra.remove();
    const value = type || 'appartement';
    if (![...select.options].some((o) => o.value === value)) {
      const option = document.createElement('option');
      option.value = value;
      option.textContent = value;
      option.dataset.extra = '';
      select.append(option);
    }
    select.value = value;
  }

  function tenantToShow(bienId) {
    const locs = list('locataires').filter((l) => l.bien_id === bienId);
    return locs.find((l) => l.actif !== false) || locs[0] || {};
  }

  // Opens a property in the property view, with its current tenant (or, when
  // none is active, its former one).
  function openBien(id) {
    const bien = list('biens').find((b) => b.id === id) || {};
    $('bien-id').value = bien.id ?? '';
    $('bien-nom').value = bien.nom ?? '';
    setBienType(bien.type_bien);
    $('bien-ville').value = bien.ville ?? '';
    $('bien-cp').value = bien.code_postal ?? '';
    $('bien-adresse').value = bien.adresse ?? '';
    $('bien-surface').value = numberText(bien.surface);
    $('bien-prix').value = numberText(bien.prix_achat);
    $('bien-credit').value = numberText(bien.credit_mensualite);
    $('bien-notes').value = bien.notes ?? '';
    const loc = bien.id === undefined ? {} : tenantToShow(bien.id);
    $('loc-id').value = loc.id ?? '';
    $('loc-nom').value = loc.nom ?? '';
    $('loc-email').value = loc.email ?? '';
    $('loc-tel').value = loc.telephone ?? '';
    setDateField('loc-entree', loc.date_entree);
    setDateField('loc-sortie', loc.date_sortie);
    $('loc-loyer').value = numberText(loc.loyer);
    $('loc-charges').value = numberText(loc.charges);
    $('loc-depot').value = numberText(loc.depot_garantie);
    show('bien');
  }

  // A date field shows only the form YYYY-MM-DD and empties itself for any
  // other stored text (a date typed freely, or one from an older backup).
  // The stored text is kept aside, and shown under the field, so that saving
  // the tenant again without touching that field does not erase it.
  function setDateField(id, stored) {
    const field = $(id);
    field.value = stored ?? '';
    showKeptDate(id, field.value === '' && stored ? stored : '');
  }

  function showKeptDate(id, kept) {
    const field = $(id);
    const note = $(id + '-kept');
    field.dataset.kept = kept;
    note.textContent = kept ? KEPT_DATE_PREFIX + kept : '';
    note.classList.toggle('hidden', !kept);
    if (kept) field.title = KEPT_DATE_PREFIX + kept;
    else field.removeAttribute('title');
  }

  // Any edit of a date field, clearing it included, is the user's answer:
  // the kept text goes, so that an emptied field really sends nothing.
  function dropKeptDateOnEdit(id) {
    const drop = () => showKeptDate(id, '');
    $(id).addEventListener('input', drop);
    $(id).addEventListener('change', drop);
  }

  function dateField(id) {
    const field = $(id);
    return field.value !== '' ? field.value : field.dataset.kept || '';
  }

  function newBien() {
    $('form-bien').reset();
    $('form-loc').reset();
    setDateField('loc-entree', '');
    setDateField('loc-sortie', '');
    setBienType('appartement');
    // Hidden inputs keep their value through a reset.
    $('bien-id').value = '';
    $('loc-id').value = '';
    show('bien');
  }

  // The property that a workspace holds and the previous model did not: the
  // one a save has just created.
  function createdBienId(previousIds) {
    const created = list('biens').find((b) => !previousIds.has(b.id));
    return created ? created.id : '';
  }

  async function saveBien() {
    const previousIds = new Set(list('biens').map((b) => b.id));
    const id = $('bien-id').value;
    const reply = await call('save_bien', {
      payload: {
        id,
        nom: $('bien-nom').value,
        type_bien: $('bien-type').value,
        adresse: $('bien-adresse').value,
        ville: $('bien-ville').value,
        code_postal: $('bien-cp').value,
        surface: numberField('bien-surface'),
        prix_achat: numberField('bien-prix'),
        credit_mensualite: numberField('bien-credit'),
        notes: $('bien-notes').value,
      },
    });
    if (!reply) return;
    setModel(reply.value);
    // The form now stands for the new property: saving it again, or saving
    // its tenant, must reach that property instead of making another.
    if (!id) $('bien-id').value = createdBienId(previousIds);
    setStatus('Bien enregistré en local.');
    show('today');
  }

  async function deleteBien() {
    const id = $('bien-id').value;
    if (!id) return;
    if (!window.confirm('Supprimer ce bien, ses locataires, loyers et charges ?')) return;
    const reply = await call('delete_bien', { id });
    if (!reply) return;
    setModel(reply.value);
    show('today');
  }

  async function saveLocataire() {
    const bienId = $('bien-id').value;
    if (!bienId) {
      setStatus('Enregistrez d\'abord le bien.');
      return;
    }
    const reply = await call('save_locataire', {
      payload: {
        id: $('loc-id').value,
        bien_id: bienId,
        nom: $('loc-nom').value,
        email: $('loc-email').value,
        telephone: $('loc-tel').value,
        date_entree: dateField('loc-entree'),
        date_sortie: dateField('loc-sortie'),
        loyer: numberField('loc-loyer'),
        charges: numberField('loc-charges'),
        depot_garantie: numberField('loc-depot'),
        actif: true,
      },
    });
    if (!reply) return;
    setModel(reply.value);
    openBien(bienId);
    setStatus('Locataire enregistré.');
  }

  async function endLocataire() {
    const id = $('loc-id').value;
    if (!id) {
      setStatus('Aucun locataire à clôturer.');
      return;
    }
    if (!window.confirm('Marquer ce locataire comme parti ? Le bien redevient vacant.')) return;
    const reply = await call('end_locataire', { id });
    if (!reply) return;
    setModel(reply.value);
    setStatus('Bien vacant.');
    show('today');
  }

  async function savePaiement() {
    const reply = await call('save_paiement', {
      payload: {
        id: '',
        bien_id: $('pay-bien').value,
        locataire_id: $('pay-loc').value,
        mois: numberField('pay-mois'),
        annee: numberField('pay-annee'),
        montant: numberField('pay-montant'),
        statut: 'paye',
        date_paiement: '',
      },
    });
    if (!reply) return;
    setModel(reply.value);
    setStatus('Paiement enregistré (pas de doublon le même mois).');
  }

  async function saveCharge() {
    const reply = await call('save_charge', {
      payload: {
        id: '',
        bien_id: $('ch-bien').value,
        categorie: $('ch-cat').value,
        libelle: $('ch-lib').value,
        montant: numberField('ch-montant'),
      },
    });
    if (!reply) return;
    setModel(reply.value);
    setStatus('Charge enregistrée (étalée / 12 dans le cash-flow).');
  }

  async function markPaid(locataireId, mois, annee, doneText) {
    const reply = await call('mark_paid', { locataireId, mois, annee });
    if (!reply) return;
    setModel(reply.value);
    setStatus(doneText);
  }

  async function exportQuittance(paiementId) {
    const reply = await call('export_quittance', { paiementId });
    if (reply) setStatus('Quittance HTML : ' + reply.value);
  }

  async function deleteById(cmd, id, doneText) {
    const reply = await call(cmd, { id });
    if (!reply) return;
    setModel(reply.value);
    setStatus(doneText);
  }

  async function askLorvisse() {
    const field = $('chat-text');
    const message = field.value.trim();
    if (!message) return;
    field.value = '';
    setStatus('Lorvisse lit…');
    const reply = await call('ask_lorvisse', { message });
    if (!reply) return;
    const answer = reply.value;
    if (answer && typeof answer === 'object') setModel(answer.workspace);
    setStatus('Lorvisse a répondu · ' + (workspace.next_action || 'ok'));
  }

  async function saveBailleur() {
    const reply = await call('save_bailleur', {
      payload: {
        nom: $('bail-nom').value,
        telephone: $('bail-tel').value,
        adresse: $('bail-adresse').value,
        code_postal: $('bail-cp').value,
        ville: $('bail-ville').value,
        email: $('bail-email').value,
      },
    });
    if (!reply) return;
    setModel(reply.value);
    setStatus('Bailleur enregistré pour les quittances.');
  }

  async function saveSync() {
    // An empty token keeps the stored one; the field is never filled back.
    const reply = await call('save_sync', { baseUrl: $('sync-url').value, token: $('sync-token').value });
    if (!reply) return;
    setModel(reply.value);
    setStatus('Sync enregistrée.');
  }

  async function pingSite() {
    const reply = await call('ping_site');
    if (!reply || !(await refresh())) return;
    const contract = reply.value && typeof reply.value === 'object' ? reply.value.contract : '';
    setStatus('Site OK · ' + (contract || 'pong'));
  }

  async function pushSnapshot() {
    const reply = await call('push_snapshot');
    if (!reply || !(await refresh())) return;
    setStatus('Portefeuille poussé vers le site.');
  }

  async function pullSnapshot() {
    if (!window.confirm('Écraser le portefeuille local avec la sauvegarde du site ?')) return;
    const reply = await call('pull_snapshot');
    if (!reply) return;
    setModel(reply.value);
    setStatus('Sauvegarde site tirée.');
  }

  async function showPath(cmd, prefix) {
    const reply = await call(cmd);
    if (reply) setStatus(prefix + reply.value);
  }

  async function importBackup(input) {
    const file = input.files && input.files[0];
    // Emptied at once, so that choosing the same file again fires a change.
    input.value = '';
    if (!file) return;
    if (!window.confirm('Remplacer le portefeuille local par ce fichier ?')) return;
    let bytes;
    try {
      bytes = await file.arrayBuffer();
    } catch (reason) {
      setStatus('Lecture du fichier impossible : ' + rejectionText(reason));
      return;
    }
    // Strict: a file in another encoding would otherwise be imported with
    // its accented letters replaced, and reported as a success.
    let raw;
    try {
      raw = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch {
      setStatus(NOT_UTF8_TEXT);
      return;
    }
    const reply = await call('import_backup', { raw });
    if (!reply) return;
    setModel(reply.value);
    setStatus('Backup importé.');
  }

  // Runs a form's action instead of the browser's own submission; the browser
  // has already checked the fields' bounds before this is called.
  function onSubmit(id, action) {
    $(id).addEventListener('submit', (event) => {
      event.preventDefault();
      action();
    });
  }

  function onClick(id, action) {
    $(id).addEventListener('click', action);
  }

  function attachListActions() {
    $('bien-list').addEventListener('click', (event) => {
      const card = event.target.closest('.card');
      if (card) openBien(card.dataset.id);
    });
    $('today-alerts').addEventListener('click', (event) => {
      const button = event.target.closest('[data-encaisser]');
      if (button) {
        markPaid(button.dataset.encaisser, currentMonth, currentYear,
          'Loyer marqué payé. Quittance depuis l\'onglet Loyers.');
        return;
      }
      const alert = event.target.closest('[data-go]');
      if (alert) show(alert.dataset.go);
    });
    $('cal-wrap').addEventListener('click', (event) => {
      const cell = event.target.closest('td.manque');
      if (!cell) return;
      const mois = Number(cell.dataset.mois);
      const annee = currentYear;
      markPaid(cell.dataset.loc, mois, annee, 'Loyer ' + mois + '/' + annee + ' encaissé.');
    });
    $('pay-list').addEventListener('click', (event) => {
      const quit = event.target.closest('[data-quit]');
      if (quit) exportQuittance(quit.dataset.quit);
      const del = event.target.closest('[data-delpay]');
      if (del) deleteById('delete_paiement', del.dataset.delpay, 'Paiement retiré.');
    });
    $('ch-list').addEventListener('click', (event) => {
      const del = event.target.closest('[data-delch]');
      if (del) deleteById('delete_charge', del.dataset.delch, 'Charge retirée du cash-flow.');
    });
  }

  function attachHandlers() {
    for (const button of document.querySelectorAll('nav [data-view]')) {
      button.addEventListener('click', () => show(button.dataset.view));
    }
    for (const chip of document.querySelectorAll('[data-chip]')) {
      chip.addEventListener('click', () => {
        $('chat-text').value = chip.dataset.chip;
        $('form-chat').requestSubmit();
      });
    }
    onClick('btn-new-bien', newBien);
    onSubmit('form-bien', saveBien);
    onClick('btn-del-bien', deleteBien);
    onSubmit('form-loc', saveLocataire);
    onClick('btn-end-loc', endLocataire);
    onSubmit('form-pay', savePaiement);
    onSubmit('form-charge', saveCharge);
    onSubmit('form-chat', askLorvisse);
    onSubmit('form-bailleur', saveBailleur);
    onSubmit('form-sync', saveSync);
    onClick('btn-ping', pingSite);
    onClick('btn-push', pushSnapshot);
    onClick('btn-pull', pullSnapshot);
    onClick('btn-backup', () => showPath('export_backup', 'Backup : '));
    onClick('btn-folder', () => showPath('open_data_dir', 'Dossier : '));
    $('import-backup').addEventListener('change', (event) => importBackup(event.target));
    $('pay-bien').addEventListener('change', fillLocs);
    dropKeptDateOnEdit('loc-entree');
    dropKeptDateOnEdit('loc-sortie');
    attachListActions();
  }

  async function start() {
    attachHandlers();
    if (!invoke) {
      setStatus(OUTSIDE_TEXT);
      return;
    }
    if (!(await refresh())) return;
    // With a token, check the link once; offline this fails, silently, and
    // the page stays usable.
    if (object('sync').token_present === true && (await call('ping_site', undefined, { silent: true }))) {
      await refresh({ silent: true });
    }
  }

  start();
})();
