#include "records/state_text_reader.h"

#include "records/field_keys.h"
#include "records/state_text_forms.h"

namespace hv {

namespace {

using state_text::read_boolean;
using state_text::read_i32;
using state_text::read_list;
using state_text::read_number;
using state_text::read_record;
using state_text::read_text;
using state_text::read_u32;
using state_text::TextReader;

// The field tables of the eight records (see state_text_forms.h). A field's
// position is its place in declared order; `required` has one bit per
// required position.

struct SyncStateFields {
  using Record = SyncState;
  static constexpr const auto& keys = sync_state_keys;
  static constexpr std::uint32_t required = 0;
  static int field_id(std::string_view key) { return sync_state_field_id(key); }
  static std::string_view expecting() { return sync_state_expecting(); }
  static std::string_view array_length() { return {}; }
  static bool read_field(TextReader& r, SyncState& s, size_t position) {
    // The token is kept as stored; whoever loads the state unprotects it.
    std::string* texts[] = {&s.base_url, &s.token, &s.last_ping, &s.last_error, &s.last_sync};
    return read_text(r, *texts[position]);
  }
};

struct BailleurFields {
  using Record = Bailleur;
  static constexpr const auto& keys = bailleur_keys;
  static constexpr std::uint32_t required = 0;
  static int field_id(std::string_view key) { return bailleur_field_id(key); }
  static std::string_view expecting() { return bailleur_expecting(); }
  static std::string_view array_length() { return {}; }
  static bool read_field(TextReader& r, Bailleur& b, size_t position) {
    std::string* texts[] = {&b.nom, &b.adresse, &b.code_postal, &b.ville, &b.email, &b.telephone};
    return read_text(r, *texts[position]);
  }
};

struct BienFields {
  using Record = Bien;
  static constexpr const auto& keys = bien_keys;
  static constexpr std::uint32_t required = 1u << 1;  // nom
  static int field_id(std::string_view key) { return bien_field_id(key); }
  static std::string_view expecting() { return bien_expecting(); }
  static std::string_view array_length() { return bien_array_length(); }
  static bool read_field(TextReader& r, Bien& b, size_t position) {
    switch (position) {
      case 0:
        return read_text(r, b.id);
      case 1:
        return read_text(r, b.nom);
      case 2:
        return read_text(r, b.type_bien);
      case 3:
        return read_text(r, b.adresse);
      case 4:
        return read_text(r, b.ville);
      case 5:
        return read_text(r, b.code_postal);
      case 6:
        return read_number(r, b.surface);
      case 7:
        return read_number(r, b.prix_achat);
      case 8:
        return read_number(r, b.credit_mensualite);
      default:
        return read_text(r, b.notes);
    }
  }
};

struct LocataireFields {
  using Record = Locataire;
  static constexpr const auto& keys = locataire_keys;
  static constexpr std::uint32_t required = 1u << 2;  // nom
  static int field_id(std::string_view key) { return locataire_field_id(key); }
  static std::string_view expecting() { return locataire_expecting(); }
  static std::string_view array_length() { return locataire_array_length(); }
  static bool read_field(TextReader& r, Locataire& l, size_t position) {
    switch (position) {
      case 0:
        return read_text(r, l.id);
      case 1:
        return read_text(r, l.bien_id);
      case 2:
        return read_text(r, l.nom);
      case 3:
        return read_text(r, l.email);
      case 4:
        return read_text(r, l.telephone);
      case 5:
        return read_number(r, l.loyer);
      case 6:
        return read_number(r, l.charges);
      case 7:
        return read_number(r, l.depot_garantie);
      case 8:
        return read_text(r, l.date_entree);
      case 9:
        return read_text(r, l.date_sortie);
      default:
        return read_boolean(r, l.actif);
    }
  }
};

struct PaiementFields {
  using Record = Paiement;
  static constexpr const auto& keys = paiement_keys;
  static constexpr std::uint32_t required = 0;
  static int field_id(std::string_view key) { return paiement_field_id(key); }
  static std::string_view expecting() { return paiement_expecting(); }
  static std::string_view array_length() { return {}; }
  static bool read_field(TextReader& r, Paiement& p, size_t position) {
    switch (position) {
      case 0:
        return read_text(r, p.id);
      case 1:
        return read_text(r, p.bien_id);
      case 2:
        return read_text(r, p.locataire_id);
      case 3:
        return read_u32(r, p.mois);
      case 4:
        return read_i32(r, p.annee);
      case 5:
        return read_number(r, p.montant);
      case 6:
        return read_text(r, p.statut);
      default:
        return read_text(r, p.date_paiement);
    }
  }
};

struct ChargeFields {
  using Record = Charge;
  static constexpr const auto& keys = charge_keys;
  static constexpr std::uint32_t required = 0;
  static int field_id(std::string_view key) { return charge_field_id(key); }
  static std::string_view expecting() { return charge_expecting(); }
  static std::string_view array_length() { return {}; }
  static bool read_field(TextReader& r, Charge& c, size_t position) {
    switch (position) {
      case 0:
        return read_text(r, c.id);
      case 1:
        return read_text(r, c.bien_id);
      case 2:
        return read_text(r, c.categorie);
      case 3:
        return read_text(r, c.libelle);
      default:
        return read_number(r, c.montant);
    }
  }
};

struct ChatTurnFields {
  using Record = ChatTurn;
  static constexpr const auto& keys = chat_turn_keys;
  static constexpr std::uint32_t required = 0b11;  // role, then text
  static int field_id(std::string_view key) { return chat_turn_field_id(key); }
  static std::string_view expecting() { return chat_turn_expecting(); }
  static std::string_view array_length() { return chat_turn_array_length(); }
  static bool read_field(TextReader& r, ChatTurn& t, size_t position) {
    return read_text(r, position == 0 ? t.role : t.text);
  }
};

bool sync_state_from_text(TextReader& r, SyncState& out) {
  return read_record<SyncStateFields>(r, out);
}
bool bailleur_from_text(TextReader& r, Bailleur& out) {
  return read_record<BailleurFields>(r, out);
}
bool biens_from_text(TextReader& r, std::vector<Bien>& out) {
  return read_list<BienFields>(r, out);
}
bool locataires_from_text(TextReader& r, std::vector<Locataire>& out) {
  return read_list<LocataireFields>(r, out);
}
bool paiements_from_text(TextReader& r, std::vector<Paiement>& out) {
  return read_list<PaiementFields>(r, out);
}
bool charges_from_text(TextReader& r, std::vector<Charge>& out) {
  return read_list<ChargeFields>(r, out);
}
bool chat_turns_from_text(TextReader& r, std::vector<ChatTurn>& out) {
  return read_list<ChatTurnFields>(r, out);
}

struct AppStateFields {
  using Record = AppState;
  static constexpr const auto& keys = app_state_keys;
  static constexpr std::uint32_t required = 1u << 0;  // sync
  static int field_id(std::string_view key) { return app_state_field_id(key); }
  static std::string_view expecting() { return app_state_expecting(); }
  static std::string_view array_length() { return app_state_array_length(); }
  static bool read_field(TextReader& r, AppState& s, size_t position) {
    switch (position) {
      case 0:
        return sync_state_from_text(r, s.sync);
      case 1:
        return bailleur_from_text(r, s.bailleur);
      case 2:
        return biens_from_text(r, s.biens);
      case 3:
        return locataires_from_text(r, s.locataires);
      case 4:
        return paiements_from_text(r, s.paiements);
      case 5:
        return charges_from_text(r, s.charges);
      default:
        return chat_turns_from_text(r, s.chat);
    }
  }
};

bool app_state_from_text(TextReader& r, AppState& out) {
  return read_record<AppStateFields>(r, out);
}

}  // namespace

Result<AppState> parse_app_state(std::string_view text) {
  TextReader r(text);
  AppState state;
  if (!app_state_from_text(r, state)) return fail(r.lex.take_error());
  if (r.lex.peek() != json::kEnd) {
    r.lex.fail(json::ErrorCode::trailing_characters);
    return fail(r.lex.take_error());
  }
  return state;
}

}  // namespace hv
