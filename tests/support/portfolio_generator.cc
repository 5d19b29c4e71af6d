/*
 * Builds one fixed AppState from a seeded generator: properties first, then tenants spread over
 * them, each followed by its payments, then three charges per property, then a chat. Every value
 * comes from the one generator in call order. Adding, removing or reordering a draw therefore
 * changes everything drawn after it, and with it every expected figure built on this portfolio.
 */
#include "support/portfolio_generator.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hv::test {
namespace {

// A small fixed-seed generator (splitmix64): the same portfolio on every
// machine and every run, unlike the standard distributions.
struct Rng {
  // The only state: each next() advances it by one fixed step, so one seed gives one sequence.
  std::uint64_t state;

  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // A number from 0 to n - 1.
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  template <size_t N>
  std::string_view pick(const std::array<std::string_view, N>& items) {
    return items[below(N)];
  }
};

constexpr std::array<std::string_view, 16> kPrenoms = {
    "Élodie", "Jérôme",  "Françoise", "Loïc",   "Amélie", "Benoît",  "Céline", "Hélène",
    "Thomas", "Camille", "Noémie",    "Gaëtan", "Inès",   "Raphaël", "Chloé",  "Anaïs"};
constexpr std::array<std::string_view, 16> kNoms = {
    "Martin",  "Lefèvre",  "Dubois",   "Moreau",    "Laurent",  "Girard", "Bonnet", "Dupré",
    "Mercier", "Rousseau", "Fournier", "Chevalier", "Lemaître", "Brunet", "Faure",  "Caron"};
constexpr std::array<std::string_view, 12> kRues = {
    "rue de la République", "avenue Jean-Jaurès", "boulevard Gambetta", "rue Émile-Zola",
    "place du Marché",      "rue des Écoles",     "chemin des Prés",    "allée des Tilleuls",
    "rue Victor-Hugo",      "quai de la Saône",   "rue de l'Église",    "impasse des Forgés"};
constexpr std::array<std::string_view, 10> kVilles = {
    "Lyon",     "Villeurbanne", "Saint-Étienne", "Grenoble", "Annecy",
    "Chambéry", "Mâcon",        "Valence",       "Besançon", "Orléans"};
// Indexed together with kVilles, so each town gets its own postal code; both arrays must keep the
// same length and order.
constexpr std::array<std::string_view, 10> kCodes = {"69001", "69100", "42000", "38000", "74000",
                                                     "73000", "71000", "26000", "25000", "45000"};
constexpr std::array<std::string_view, 5> kTypes = {"appartement", "maison", "studio", "immeuble",
                                                    "parking"};
// Holds an empty note and notes with double quotes, a newline and a tab, so the stored text
// contains these characters.
constexpr std::array<std::string_view, 8> kNotes = {
    "",
    "Chaudière changée en 2021.",
    "Syndic \"Gestion & Co\" : appeler avant le 15.",
    "Digicode 4821B\nBoîte aux lettres n°12",
    "Travaux de toiture prévus ; devis à 12 500 €.",
    "Locataire précédent parti sans préavis.\tÀ surveiller.",
    "Cave n°3, place de parking \"P-17\".",
    "DPE : classe D — isolation des combles à faire."};
constexpr std::array<std::string_view, 5> kCategories = {"taxe_fonciere", "copro", "travaux",
                                                         "assurance_pno", "autre"};
// Same length as kCategories, so charge n pairs the category and the label at the same index n %
// 5.
constexpr std::array<std::string_view, 5> kLibelles = {"Taxe foncière", "Charges de copropriété",
                                                       "Ravalement de façade", "Assurance PNO",
                                                       "Frais de gestion"};

// A UUID version 4 text (36 characters, lower-case) from the generator.
std::string make_id(Rng& rng) {
  // Two draws give 128 bits: hi fills the first 16 hex digits and lo the last 16, each from its
  // most significant nibble down.
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t hi = rng.next();
  std::uint64_t lo = rng.next();
  std::string id;
  id.reserve(36);
  for (int i = 0; i < 32; ++i) {
    // Dashes before digits 8, 12, 16 and 20 give the 8-4-4-4-12 layout, 36 characters in all.
    if (i == 8 || i == 12 || i == 16 || i == 20) id.push_back('-');
    std::uint64_t word = i < 16 ? hi : lo;
    int nibble = static_cast<int>((word >> ((15 - i % 16) * 4)) & 0xf);
    if (i == 12) nibble = 4;                 // the version
    // Keeps the low two bits, so this digit is one of 8, 9, a or b.
    if (i == 16) nibble = 8 | (nibble & 3);  // the variant
    id.push_back(kHex[nibble]);
  }
  return id;
}

// An amount in euros with cents, from lo to hi euros.
double cents(Rng& rng, int lo, int hi) {
  // The draw stays below span, so the result runs from lo to hi minus one cent: cents(rng, 18,
  // 160) gives 18.00 to 159.99.
  std::uint64_t span = static_cast<std::uint64_t>(hi - lo) * 100;
  return static_cast<double>(static_cast<std::uint64_t>(lo) * 100 + rng.below(span)) / 100.0;
}

// Gives two digits only for n below 100, which every caller keeps.
std::string two_digits(unsigned n) {
  return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

Bien make_bien(Rng& rng, int n) {
  Bien b;
  b.id = make_id(rng);
  const std::string_view type = rng.pick(kTypes);
  // One town index serves the name, the town and the postal code, so the three agree.
  const size_t town = rng.below(kVilles.size());
  // For n = 2 and a studio in Lyon this gives "studio Lyon n°3".
  b.nom = std::string(type) + " " + std::string(kVilles[town]) + " n°" + std::to_string(n + 1);
  b.type_bien = std::string(type);
  b.adresse = std::to_string(1 + rng.below(120)) + " " + std::string(rng.pick(kRues));
  b.ville = std::string(kVilles[town]);
  b.code_postal = std::string(kCodes[town]);
  b.surface = cents(rng, 18, 160);
  // From 60000 to 459000 in steps of 1000.
  b.prix_achat = static_cast<double>(60000 + rng.below(400) * 1000);
  // On average one property in five has no loan; only the others draw an instalment, so the number
  // of draws depends on this outcome.
  b.credit_mensualite = rng.below(5) == 0 ? 0.0 : cents(rng, 250, 1600);
  b.notes = std::string(rng.pick(kNotes));
  return b;
}

Locataire make_locataire(Rng& rng, const Bien& bien, bool actif) {
  Locataire l;
  l.id = make_id(rng);
  l.bien_id = bien.id;
  std::string_view prenom = rng.pick(kPrenoms);
  std::string_view nom = rng.pick(kNoms);
  l.nom = std::string(prenom) + " " + std::string(nom);
  l.email = "locataire" + std::to_string(rng.below(100000)) + "@exemple.fr";
  l.telephone = "06 " + two_digits(static_cast<unsigned>(rng.below(100))) + " " +
                two_digits(static_cast<unsigned>(rng.below(100))) + " " +
                two_digits(static_cast<unsigned>(rng.below(100))) + " " +
                two_digits(static_cast<unsigned>(rng.below(100)));
  l.loyer = cents(rng, 380, 1400);
  l.charges = cents(rng, 20, 180);
  // The deposit equals one month's rent without charges.
  l.depot_garantie = l.loyer;
  // Entry on the first of a month, from 2012 to 2019.
  l.date_entree = std::to_string(2012 + rng.below(8)) + "-" +
                  two_digits(static_cast<unsigned>(1 + rng.below(12))) + "-01";
  l.actif = actif;
  // Only a tenant who left gets an exit date, on the 15th of a month of 2024.
  if (!actif)
    l.date_sortie = "2024-" + two_digits(static_cast<unsigned>(1 + rng.below(12))) + "-15";
  return l;
}

// Ten years of monthly payments of one tenant, a few of them cancelled.
void add_payments(Rng& rng, const Locataire& l, std::vector<Paiement>& out) {
  // 10 years × 12 months = 120 payments per tenant, matching the reserve in make_portfolio.
  for (int year = 2015; year < 2025; ++year) {
    for (std::uint32_t month = 1; month <= 12; ++month) {
      Paiement p;
      p.id = make_id(rng);
      p.bien_id = l.bien_id;
      p.locataire_id = l.id;
      p.mois = month;
      p.annee = year;
      p.montant = l.loyer + l.charges;
      // About one payment in 40 is cancelled.
      p.statut = rng.below(40) == 0 ? "annule" : "paye";
      // Days stop at 28, so every month gets a valid date.
      p.date_paiement = std::to_string(year) + "-" + two_digits(month) + "-" +
                        two_digits(static_cast<unsigned>(1 + rng.below(28))) + " " +
                        two_digits(static_cast<unsigned>(rng.below(24))) + ":" +
                        two_digits(static_cast<unsigned>(rng.below(60))) + " UTC";
      out.push_back(std::move(p));
    }
  }
}

Charge make_charge(Rng& rng, const Bien& bien, int n) {
  Charge c;
  c.id = make_id(rng);
  c.bien_id = bien.id;
  // n counts over all charges, so the three charges of one property take three consecutive
  // categories.
  c.categorie = std::string(kCategories[static_cast<size_t>(n) % kCategories.size()]);
  c.libelle = std::string(kLibelles[static_cast<size_t>(n) % kLibelles.size()]) + " " +
              std::to_string(2015 + rng.below(10));
  c.montant = cents(rng, 90, 2400);
  return c;
}

void add_chat(AppState& s) {
  s.chat = {
      {"user", "Quels loyers manquent ce mois-ci ?"},
      {"lorvisse",
       "Deux loyers ne sont pas encore arrivés :\n- Élodie Martin (712,37 €)\n- "
       "Jérôme Dubois (655,00 €)."},
      {"user", "Et le rendement brut du \"T2 Lyon\" ?"},
      {"lorvisse", "Le rendement brut du bien \"T2 Lyon\" est de 5,8 %."},
  };
}

}  // namespace

AppState make_portfolio(int scale) {
  Rng rng{0x48616c76656d6f6eULL};
  AppState s;
  s.sync.last_ping = "2024-11-02 08:15 UTC";
  s.bailleur = {"Marc Lefèvre", "12 rue de l'Église",      "69002",
                "Lyon",         "marc.lefevre@exemple.fr", "04 78 12 34 56"};
  // Scale 2 gives 100 properties, 120 tenants, 14400 payments and 300 charges.
  const int biens = 50 * scale;
  const int locataires = 60 * scale;
  s.biens.reserve(static_cast<size_t>(biens));
  for (int i = 0; i < biens; ++i) s.biens.push_back(make_bien(rng, i));
  s.locataires.reserve(static_cast<size_t>(locataires));
  s.paiements.reserve(static_cast<size_t>(locataires) * 120);
  for (int i = 0; i < locataires; ++i) {
    // Fifty active tenants, one per property, then ten who left.
    const Bien& bien = s.biens[static_cast<size_t>(i % biens)];
    // With scale 1, tenants 0 to 49 are active, one per property, and tenants 50 to 59 are
    // inactive on properties 0 to 9.
    s.locataires.push_back(make_locataire(rng, bien, i < biens));
    // back() is the tenant just pushed; its 120 payments are drawn before the next tenant's
    // values.
    add_payments(rng, s.locataires.back(), s.paiements);
  }
  s.charges.reserve(static_cast<size_t>(biens) * 3);
  for (int i = 0; i < biens * 3; ++i) {
    // i / 3 maps charges 0 to 2 to property 0, charges 3 to 5 to property 1, and so on.
    s.charges.push_back(make_charge(rng, s.biens[static_cast<size_t>(i / 3)], i));
  }
  add_chat(s);
  return s;
}

}  // namespace hv::test
