// halvemont-portfolio-file SCALE PATH: writes the generated portfolio of that
// scale as a state file, for the whole-process measures of the harness.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fs.h"
#include "support/portfolio_generator.h"
#include "records/file_form.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: halvemont-portfolio-file SCALE PATH\n");
    return 2;
  }
  const std::string text =
      hv::app_state_to_file_text(hv::test::make_portfolio(std::atoi(argv[1])));
  if (hv::Status written = hv::fs::write_file(argv[2], text); !written) {
    std::fprintf(stderr, "halvemont-portfolio-file: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
