#pragma once

// The figures computed the plain way, by nested scans of the lists as they
// are defined, with none of the program's index: the oracle that the indexed
// figures are checked against.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"
#include "workspace/figures.h"

namespace hv::test {

// Rents and tenant charges of the active tenants of the property, less the
// loan instalment of the first property with that id, less a twelfth of each
// of its yearly charges.
double scan_cashflow(const AppState& state, std::string_view bien_id);

// The yearly rents of its active tenants over the purchase price of the first
// property with that id, in percent; absent without one or a positive price.
std::optional<double> scan_rendement(const AppState& state, std::string_view bien_id);

// The active tenants with no payment but cancelled ones for the month.
std::vector<UnpaidRent> scan_unpaid(const AppState& state, FigureMonth at);

// The names of the properties that no active tenant rents.
std::vector<std::string> scan_vacant_names(const AppState& state);

}  // namespace hv::test
