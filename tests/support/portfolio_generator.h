#pragma once

// A deterministic portfolio of realistic size for the tests and the
// benchmarks (which compile this helper's source file themselves).

#include "records/records.h"

namespace hv::test {

// Builds scale × (50 properties, 60 tenants of whom 50 active, ten years of
// monthly payments per tenant, 150 charges), a landlord and a few chat turns.
// The same scale always gives the same state.
AppState make_portfolio(int scale);

}  // namespace hv::test
