// ravelio: the command-line game (see ravelio/cli.hpp for its subcommands).
#include <iostream>
#include <string>
#include <vector>

#include "ravelio/cli.hpp"

int main(int argc, char** argv) {
  return ravelio::Run(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
