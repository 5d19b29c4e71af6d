#include "records/value_form.h"

#include <cmath>

namespace hv {

namespace {

using json::Object;
using json::Value;

// A stored amount is finite; a non-finite one still must not reach a JSON
// text as anything but null.
Value number(double d) { return std::isfinite(d) ? Value(d) : Value(nullptr); }

template <typename R, typename ToValue>
Value list_to_value(const std::vector<R>& v, ToValue to_value) {
  json::Array a;
  a.reserve(v.size());
  for (const R& r : v) a.push_back(to_value(r));
  return Value(std::move(a));
}

}  // namespace

// Every writer below sets its members in ascending byte order of the key,
// which keeps each Object::set an append.

Value bailleur_to_value(const Bailleur& b) {
  Object o;
  o.reserve(6);
  o.set("adresse", b.adresse);
  o.set("code_postal", b.code_postal);
  o.set("email", b.email);
  o.set("nom", b.nom);
  o.set("telephone", b.telephone);
  o.set("ville", b.ville);
  return Value(std::move(o));
}

Value bien_to_value(const Bien& b) {
  Object o;
  o.reserve(10);
  o.set("adresse", b.adresse);
  o.set("code_postal", b.code_postal);
  o.set("credit_mensualite", number(b.credit_mensualite));
  o.set("id", b.id);
  o.set("nom", b.nom);
  o.set("notes", b.notes);
  o.set("prix_achat", number(b.prix_achat));
  o.set("surface", number(b.surface));
  o.set("type_bien", b.type_bien);
  o.set("ville", b.ville);
  return Value(std::move(o));
}

Value locataire_to_value(const Locataire& l) {
  Object o;
  o.reserve(11);
  o.set("actif", l.actif);
  o.set("bien_id", l.bien_id);
  o.set("charges", number(l.charges));
  o.set("date_entree", l.date_entree);
  o.set("date_sortie", l.date_sortie);
  o.set("depot_garantie", number(l.depot_garantie));
  o.set("email", l.email);
  o.set("id", l.id);
  o.set("loyer", number(l.loyer));
  o.set("nom", l.nom);
  o.set("telephone", l.telephone);
  return Value(std::move(o));
}

Value paiement_to_value(const Paiement& p) {
  Object o;
  o.reserve(8);
  o.set("annee", p.annee);
  o.set("bien_id", p.bien_id);
  o.set("date_paiement", p.date_paiement);
  o.set("id", p.id);
  o.set("locataire_id", p.locataire_id);
  o.set("mois", p.mois);
  o.set("montant", number(p.montant));
  o.set("statut", p.statut);
  return Value(std::move(o));
}

Value charge_to_value(const Charge& c) {
  Object o;
  o.reserve(5);
  o.set("bien_id", c.bien_id);
  o.set("categorie", c.categorie);
  o.set("id", c.id);
  o.set("libelle", c.libelle);
  o.set("montant", number(c.montant));
  return Value(std::move(o));
}

Value chat_turn_to_value(const ChatTurn& t) {
  Object o;
  o.reserve(2);
  o.set("role", t.role);
  o.set("text", t.text);
  return Value(std::move(o));
}

Value biens_to_value(const std::vector<Bien>& v) { return list_to_value(v, bien_to_value); }

Value locataires_to_value(const std::vector<Locataire>& v) {
  return list_to_value(v, locataire_to_value);
}

Value paiements_to_value(const std::vector<Paiement>& v) {
  return list_to_value(v, paiement_to_value);
}

Value charges_to_value(const std::vector<Charge>& v) { return list_to_value(v, charge_to_value); }

Value chat_turns_to_value(const std::vector<ChatTurn>& v) {
  return list_to_value(v, chat_turn_to_value);
}

}  // namespace hv
