#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"
#include "records/records.h"

namespace hv {

// What a receipt prints about one payment, gathered from the state with the
// fallbacks already applied.
struct ReceiptFacts {
  std::string bailleur_nom;      // trimmed, or the "à renseigner" text
  std::string bailleur_adresse;  // may be empty
  std::string bien_label;        // "Bien" without a property
  std::string locataire_nom;     // "Locataire" without a tenant
  std::string periode;           // "mars 2024"
  double montant = 0.0;
  double loyer = 0.0;
  double charges = 0.0;
  double depot_garantie = 0.0;
  std::string statut;
  std::string date_paiement;
};

// Escapes "&", "<", ">" and the double quote for HTML text and attributes;
// the apostrophe and every other character pass unchanged.
std::string html_escape(std::string_view text);

// Gathers the facts of a payment's receipt: its tenant, its own property and
// the landlord, each replaced by its fallback when missing or blank.
ReceiptFacts receipt_facts(const AppState& state, const Paiement& paiement);

// The text receipt, UTF-8, ending with a line feed.
std::string receipt_text(const ReceiptFacts& facts);

// The printable HTML receipt, the user's texts escaped, with no final line feed.
std::string receipt_html(const ReceiptFacts& facts);

// The receipt files' name without extension: "quittance-YEAR-MM-" and the
// first 8 characters of the id, in which path and drive separators and
// control characters become "_" so that the files stay inside "exports".
std::string receipt_file_stem(const Paiement& paiement);

// Writes the ".txt" and ".html" receipts of a payment into "exports" in the
// data folder, opens the HTML one (a failed open is ignored) and returns its
// path. Fails with "Paiement introuvable", "exports: ", "écriture quittance: "
// or "écriture quittance html: " and the system's text; a receipt name taken
// by a link fails so ("Too many levels of symbolic links"), and the link's
// target is never written.
Result<std::string> export_quittance(const AppState& state, const std::string& paiement_id);

// Creates the data folder if needed, opens it with the default application
// and returns its path. Fails with the system's bare text for the folder, or
// the opener's "start: " text. Reads no state.
Result<std::string> open_data_dir();

}  // namespace hv
