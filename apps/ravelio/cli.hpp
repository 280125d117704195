#pragma once
// The command line of `ravelio`: subcommands, their options and checks, help, and exit codes.
//
//   ravelio play [--levels N] [--seed S] [--fps F] [--seconds S] [--result win|lose] [folders]
//   ravelio validate [FILE...] [--assets-dir A]
//   ravelio store show|reset [--data-dir D]
// Folders: --data-dir D (progress and settings; default: the per-user data folder), --assets-dir A
// (designer data; default ./assets). Numbers are checked before use: whole numbers are decimal digits
// within the option's range ("1.9", "1e3", "0x10", "-1" and values past the range are refused), real
// numbers are finite and within the range ("nan", "inf", "1e30" refused). Every refusal names the
// option and exits with kExitUsage; --help on the program or on any subcommand prints its help on
// `out` and exits with kExitOk.
#include <iosfwd>
#include <string>
#include <vector>

namespace ravelio {

/// Runs the program with `args` (args[0] is the program's name); returns its exit code.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ravelio
