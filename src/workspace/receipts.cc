/*
 * Produces rent receipts for one payment. receipt_facts gathers the landlord, property, tenant and
 * period the payment refers to, with fixed labels in place of missing records. receipt_text and
 * receipt_html render the same facts as plain text and as a printable HTML page. export_quittance
 * writes both files in the data directory's "exports" folder under a stem from receipt_file_stem,
 * then asks the system to open the HTML.
 */
#include "workspace/receipts.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "platform/fs.h"
#include "platform/open_with_system.h"
#include "platform/unicode.h"
#include "records/state_file.h"
#include "workspace/figures.h"
#include "workspace/workspace.h"

namespace hv {

namespace {

// Shown when the landlord's name trims to nothing.
constexpr std::string_view kMissingBailleur = "Le bailleur (à renseigner dans Réglages)";

// Receipts show the 8 first characters of the id: enough to tell payments
// apart in a folder listing while keeping the name short.
constexpr size_t kIdCharsInName = 8;

// Finds the first record with exactly that id; later records sharing it are never used.
template <typename Record>
const Record* find_first(const std::vector<Record>& list, const std::string& id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Record& r) { return r.id == id; });
  return it == list.end() ? nullptr : &*it;
}

// The words of several texts joined by single spaces: blank fields, line
// breaks and repeated spaces vanish.
std::string joined_words(std::initializer_list<std::string_view> texts) {
  // Example: {"a  b\n", "", "c"} gives "a b c"; when all texts are blank the result is empty.
  std::string out;
  for (std::string_view text : texts) {
    for (std::string_view word : split_words(text)) {
      if (!out.empty()) out += ' ';
      out += word;
    }
  }
  return out;
}

// The fixed part of the HTML receipt between the title and the landlord's
// name; the print rule hides the button on paper.
constexpr std::string_view kHtmlStyleAndIntro =
    "</title>\n<style>\n"
    "  body{font-family:Georgia,serif;max-width:720px;margin:40px auto;color:#122;"
    "line-height:1.45}\n"
    "  h1{font-size:1.4rem;letter-spacing:.08em;text-transform:uppercase}\n"
    "  .box{border:1px solid #122;padding:18px 22px;margin:16px 0}\n"
    "  .muted{color:#556;font-size:.9rem}\n"
    "  table{width:100%;border-collapse:collapse}\n"
    "  td{padding:4px 0}\n"
    "  .r{text-align:right}\n"
    "  @media print{button{display:none}}\n"
    "</style></head><body>\n"
    "<button onclick=\"window.print()\">Imprimer</button>\n"
    "<h1>Quittance de loyer</h1>\n"
    "<p>Je soussigné(e) <strong>";

// Two decimals with a point whatever the locale, e.g. 800 gives "800.00".
std::string amount(double value) { return format_amount(value, 2); }

// A byte that could make a file name step out of its folder, or that no
// file name should hold: path and drive separators and control characters.
bool unsafe_in_name(char c) {
  // The cast to unsigned means bytes from 0x80 up, as in UTF-8 letters, are not taken as control
  // characters when char is signed, so accented names pass through.
  auto u = static_cast<unsigned char>(c);
  return c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F;
}

}  // namespace

// Each of & < > " becomes its entity; every other byte is copied as is, so multi-byte UTF-8
// characters stay whole.
std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

ReceiptFacts receipt_facts(const AppState& state, const Paiement& paiement) {
  ReceiptFacts facts;
  const Bailleur& b = state.bailleur;
  facts.bailleur_nom = std::string(trim_white_space(b.nom));
  if (facts.bailleur_nom.empty()) facts.bailleur_nom = kMissingBailleur;
  facts.bailleur_adresse = joined_words({b.adresse, b.code_postal, b.ville});
  // "Bien" is kept when no property has the payment's bien_id; otherwise the address parts come
  // first, then the name.
  facts.bien_label = "Bien";
  if (const Bien* bien = find_first(state.biens, paiement.bien_id)) {
    facts.bien_label = joined_words({bien->adresse, bien->code_postal, bien->ville, bien->nom});
  }
  // When no tenant has the payment's locataire_id, loyer, charges and depot_garantie keep the
  // defaults that ReceiptFacts gives them.
  facts.locataire_nom = "Locataire";
  if (const Locataire* l = find_first(state.locataires, paiement.locataire_id)) {
    facts.locataire_nom = l->nom;
    facts.loyer = l->loyer;
    facts.charges = l->charges;
    facts.depot_garantie = l->depot_garantie;
  }
  // Month 3 gives "mars" followed by a space and the year; month 0 reads "janvier", and above 12
  // reads "mois".
  facts.periode = french_month_name(paiement.mois) + " " + std::to_string(paiement.annee);
  // The payment's own amount, which can differ from loyer plus charges when the tenant's figures
  // changed after the payment was recorded; the receipt shows all three.
  facts.montant = paiement.montant;
  facts.statut = paiement.statut;
  facts.date_paiement = paiement.date_paiement;
  return facts;
}

std::string receipt_text(const ReceiptFacts& f) {
  std::string out = "QUITTANCE DE LOYER\n\nBailleur : " + f.bailleur_nom;
  out += "\n" + f.bailleur_adresse;
  out += "\n\nBien : " + f.bien_label;
  out += "\nLocataire : " + f.locataire_nom;
  out += "\nPériode : " + f.periode;
  out += "\nMontant reçu : " + amount(f.montant);
  out += " EUR\n  dont loyer " + amount(f.loyer);
  out += " EUR\n  dont charges locatives " + amount(f.charges);
  out += " EUR\nDépôt de garantie (rappel, non encaissé ici) : " + amount(f.depot_garantie);
  out += " EUR\nStatut : " + f.statut;
  out += "\nDate : " + f.date_paiement;
  out +=
      "\n\nJe soussigné(e) reconnais avoir reçu la somme ci-dessus au titre du loyer et des "
      "charges de la période indiquée.\n\nDocument pédagogique Halvemont Desktop ";
  out += kAppVersion;
  out +=
      ".\nN'est pas un acte d'huissier. Lorvisse n'est pas agente Hoguet.\nCrédit immobilier : "
      "Cordavel / Naelis Vennic, ORIAS 40417733.\n";
  return out;
}

std::string receipt_html(const ReceiptFacts& f) {
  // The period goes into the title unescaped: it is a month name and a number.
  std::string out =
      "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Quittance " +
      f.periode;
  // This also closes the title that the period went into.
  out += kHtmlStyleAndIntro;
  out += html_escape(f.bailleur_nom);
  out += "</strong>";
  if (!f.bailleur_adresse.empty()) out += ", " + html_escape(f.bailleur_adresse);
  out += " reconnais avoir reçu de <strong>" + html_escape(f.locataire_nom);
  out += "</strong> la somme de <strong>" + amount(f.montant);
  out += " €</strong> au titre du loyer et des charges de <strong>" + html_escape(f.periode);
  out += "</strong> pour le bien sis <strong>" + html_escape(f.bien_label);
  out += "</strong>.</p>\n<div class=\"box\">\n<table>\n<tr><td>Loyer</td><td class=\"r\">";
  out += amount(f.loyer);
  out += " €</td></tr>\n<tr><td>Charges locatives</td><td class=\"r\">" + amount(f.charges);
  out += " €</td></tr>\n<tr><td><strong>Total reçu</strong></td><td class=\"r\"><strong>";
  out += amount(f.montant);
  out += " €</strong></td></tr>\n</table>\n<p class=\"muted\">Dépôt de garantie (rappel) : ";
  out += amount(f.depot_garantie);
  out += " € — non encaissé sur cette quittance.</p>\n</div>\n<p>Fait le ";
  out += html_escape(f.date_paiement);
  out += " · statut : " + html_escape(f.statut);
  out += "</p>\n<p class=\"muted\">Document pédagogique Halvemont Desktop ";
  out += kAppVersion;
  out +=
      ". N'est pas un acte d'huissier. Lorvisse n'est pas agente Hoguet. Crédit : Cordavel / "
      "Naelis Vennic, ORIAS 40417733.</p>\n</body></html>";
  return out;
}

std::string receipt_file_stem(const Paiement& paiement) {
  char month[16];
  // Pads to two digits, e.g. 3 gives "03"; 16 bytes hold any unsigned value.
  std::snprintf(month, sizeof month, "%02u", static_cast<unsigned>(paiement.mois));
  // Ids can come from an imported backup or a pulled snapshot; the bytes
  // replaced are all ASCII, so the character count stays the same.
  std::string id_part(first_chars(paiement.id, kIdCharsInName));
  std::replace_if(id_part.begin(), id_part.end(), unsafe_in_name, '_');
  // Example: month 3 and an id starting "ab/cdefgh" give "quittance-", the year, "-03-ab_cdefg".
  return "quittance-" + std::to_string(paiement.annee) + "-" + month + "-" + id_part;
}

Result<std::string> export_quittance(const AppState& state, const std::string& paiement_id) {
  const Paiement* paiement = find_first(state.paiements, paiement_id);
  if (paiement == nullptr) return fail("Paiement introuvable");
  ReceiptFacts facts = receipt_facts(state, *paiement);
  std::string text = receipt_text(facts);
  std::string html = receipt_html(facts);

  std::string folder = fs::join_path(data_dir(), "exports");
  if (Status made = fs::create_dirs(folder); !made) return fail("exports: " + made.error());
  std::string stem = receipt_file_stem(*paiement);
  std::string html_path = fs::join_path(folder, stem + ".html");
  std::string text_path = fs::join_path(folder, stem + ".txt");

  // The text file is written first; if the HTML write then fails, the text file stays on disk.
  if (Status w = fs::write_file(text_path, text); !w) {
    return fail("écriture quittance: " + w.error());
  }
  if (Status w = fs::write_file(html_path, html); !w) {
    return fail("écriture quittance html: " + w.error());
  }
  // The receipt is written: a missing browser must not turn that into a failure.
  (void)open_with_system(html_path);
  // Answers the HTML path, whether or not the system managed to open it.
  return html_path;
}

// The folder is created first, so it can be opened even before anything has been saved. Unlike the
// export, a failure to open it is reported.
Result<std::string> open_data_dir() {
  std::string folder = data_dir();
  if (Status made = fs::create_dirs(folder); !made) return fail(made.error());
  if (Status opened = open_with_system(folder); !opened) return fail(opened.error());
  return folder;
}

}  // namespace hv
