/*
 * Holds the shared fixtures for the resilience tests: one sample portfolio and a sorted listing of
 * files. The record ids in the sample are the ones the command arguments in those tests refer to.
 */
#include "resilience_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "support/temp_home.h"

namespace hv::test {

// Fills one of each record list. The ids b1, l1, c1 and the payment id are the ones that
// delete_bien, end_locataire, delete_charge, delete_paiement and mark_paid target, so those
// commands have something to change.
AppState sample_portfolio() {
  AppState s;
  s.sync.base_url = "https://site.resilience.example";
  s.bailleur = {"Aurel Vidal", "3 rue Haute", "34200", "Sète", "aurel@vidal.example", "06"};
  s.biens.push_back(
      {"b1", "T2 Sète", "appartement", "3 quai", "Sète", "34200", 48.5, 150000, 610.25, "vue mer"});
  s.locataires.push_back(
      {"l1", "b1", "Lina Roux", "lina@roux.example", "07", 700, 40, 1400, "2023-09-01", "", true});
  s.paiements.push_back(
      {"0f8c2a9e-1b2c-4d5e-8f90-123456789abc", "b1", "l1", 3, 2024, 740, "paye", "2024-03-02"});
  s.charges.push_back({"c1", "b1", "taxe", "Taxe foncière", 900});
  s.chat.push_back({"user", "Bonjour"});
  return s;
}

std::vector<std::string> files_under(const std::string& root) {
  std::vector<std::string> files;
  std::error_code ec;
  // The error_code forms keep a missing or unreadable root from throwing: the walk just stops at
  // the first error. Sorting gives the same order on every run.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace hv::test
