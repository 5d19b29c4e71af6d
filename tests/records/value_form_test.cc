/*
 * Checks that the *_to_value functions turn each record into a json::Value object that holds every
 * field, with keys in byte order, and turn each list into an array in list order. Through
 * json::write_compact it also pins the exact text. Integers stay integers, amounts print as
 * doubles with a decimal point, strings are escaped, and non-finite amounts become null.
 */
#include "records/value_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/json_writer.h"

namespace hv {
namespace {

// Gathers the keys in the object's own iteration order, which each case compares with a
// byte-sorted list.
std::vector<std::string> keys_of(const json::Value& v) {
  std::vector<std::string> keys;
  for (const auto& [key, member] : v.as_object()) keys.push_back(key);
  return keys;
}

// Default records are enough, since only the key set and its order are checked. For example,
// "credit_mensualite" sorts before "id" because 'c' comes before 'i'.
TEST(value_form_test, holds_every_field_in_byte_order_of_the_key) {
  struct Case {
    const char* name;
    json::Value value;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"Bailleur",
       bailleur_to_value(Bailleur{}),
       {"adresse", "code_postal", "email", "nom", "telephone", "ville"}},
      {"Bien",
       bien_to_value(Bien{}),
       {"adresse", "code_postal", "credit_mensualite", "id", "nom", "notes", "prix_achat",
        "surface", "type_bien", "ville"}},
      {"Locataire",
       locataire_to_value(Locataire{}),
       {"actif", "bien_id", "charges", "date_entree", "date_sortie", "depot_garantie", "email",
        "id", "loyer", "nom", "telephone"}},
      {"Paiement",
       paiement_to_value(Paiement{}),
       {"annee", "bien_id", "date_paiement", "id", "locataire_id", "mois", "montant", "statut"}},
      {"Charge", charge_to_value(Charge{}), {"bien_id", "categorie", "id", "libelle", "montant"}},
      {"ChatTurn", chat_turn_to_value(ChatTurn{}), {"role", "text"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keys_of(c.value), c.keys);
  }
}

TEST(value_form_test, writes_a_charge_in_byte_order_of_the_key) {
  const Charge c{"c1", "b1", "copro", "Charges \"2024\"", 1200.0};
  // montant 1200.0 keeps its ".0", and the quotes inside libelle are written escaped.
  EXPECT_EQ(json::write_compact(charge_to_value(c)),
            R"({"bien_id":"b1","categorie":"copro","id":"c1","libelle":"Charges \"2024\"",)"
            R"("montant":1200.0})");
}

TEST(value_form_test, keeps_integers_as_integers_and_amounts_as_doubles) {
  Paiement p;
  // mois at the u32 maximum, 4294967295, must stay an unsigned integer and annee -1 a signed one.
  // montant, set from the integer 80, must still be a double and be written as 80.0.
  p.mois = std::numeric_limits<std::uint32_t>::max();
  p.annee = -1;
  p.montant = 80;
  const json::Value v = paiement_to_value(p);
  EXPECT_TRUE(v.find("mois")->is_uinteger());
  EXPECT_TRUE(v.find("annee")->is_integer());
  EXPECT_TRUE(v.find("montant")->is_floating());
  EXPECT_EQ(json::write_compact(v),
            R"({"annee":-1,"bien_id":"","date_paiement":"","id":"","locataire_id":"",)"
            R"("mois":4294967295,"montant":80.0,"statut":""})");
}

TEST(value_form_test, writes_a_locataire_with_its_texts_and_actif) {
  Locataire l;
  l.id = "l1";
  // The tab must be written as the escape \t, while the É stays as raw UTF-8.
  l.nom = "Élodie\tMartin";
  l.loyer = 712.37;
  l.actif = false;
  EXPECT_EQ(json::write_compact(locataire_to_value(l)),
            R"({"actif":false,"bien_id":"","charges":0.0,"date_entree":"","date_sortie":"",)"
            R"("depot_garantie":0.0,"email":"","id":"l1","loyer":712.37,"nom":"Élodie\tMartin",)"
            R"("telephone":""})");
}

// NaN and both infinities have no JSON number form, so each must become null. Bien, Locataire and
// Charge are each checked.
TEST(value_form_test, turns_non_finite_numbers_into_null) {
  Bien b;
  b.surface = std::numeric_limits<double>::quiet_NaN();
  b.prix_achat = std::numeric_limits<double>::infinity();
  b.credit_mensualite = -std::numeric_limits<double>::infinity();
  const json::Value v = bien_to_value(b);
  for (const char* key : {"surface", "prix_achat", "credit_mensualite"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(v.find(key)->is_null());
  }
  Locataire l;
  l.charges = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(locataire_to_value(l).find("charges")->is_null());
  Charge c;
  c.montant = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(charge_to_value(c).find("montant")->is_null());
}

TEST(value_form_test, writes_lists_in_list_order) {
  const std::vector<ChatTurn> chat = {{"user", "Bonjour"}, {"lorvisse", "Bonjour !"}};
  EXPECT_EQ(json::write_compact(chat_turns_to_value(chat)),
            R"([{"role":"user","text":"Bonjour"},{"role":"lorvisse","text":"Bonjour !"}])");
  // The ids are set as b2 before b1, so the array must keep vector order rather than sort by id.
  std::vector<Bien> biens(2);
  biens[0].id = "b2";
  biens[1].id = "b1";
  const json::Value v = biens_to_value(biens);
  ASSERT_EQ(v.as_array().size(), 2u);
  EXPECT_EQ(v.as_array()[0].find("id")->as_string(), "b2");
  EXPECT_EQ(v.as_array()[1].find("id")->as_string(), "b1");
  // Each empty list must be written as an empty array, not as null.
  for (const json::Value& empty :
       {biens_to_value({}), locataires_to_value({}), paiements_to_value({}), charges_to_value({}),
        chat_turns_to_value({})}) {
    EXPECT_EQ(json::write_compact(empty), "[]");
  }
}

}  // namespace
}  // namespace hv
