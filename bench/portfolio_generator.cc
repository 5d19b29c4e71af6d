// The generator lives inline in its header so that tests can use it without
// linking the benchmarks; this file keeps the header compiled on its own in
// every benchmark build.
#include "portfolio_generator.h"
