/*
 * Turns the argument list into one call of a subcommand's function and returns its exit code. Run
 * declares an options struct per subcommand and binds the parser's options to its fields by
 * reference, so parsing fills the structs directly. The validators check and rewrite number text
 * before the library converts it. After parsing, a few values that do not map straight onto a
 * field are carried over, and the subcommand that was given is run. Help ends with success; a
 * command line that cannot be parsed ends with the usage code and a hint at the fitting help.
 */
#include "ravelio/cli.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <ostream>

#include "ravelio/balance.hpp"
#include "ravelio/level_save.hpp"
#include "ravelio/options.hpp"
#include "ravelio/play.hpp"
#include "ravelio/store_command.hpp"
#include "ravelio/validate.hpp"

namespace ravelio {
namespace {

// ---- number checks -------------------------------------------------------------------------------
// Both rewrite the text in its plain decimal form, so that the library's own conversion afterwards
// (which would read "010" as octal) sees only what was checked.

CLI::Validator WholeNumber(unsigned long long min, unsigned long long max) {
  // The same wording serves the refusal and the validator's description in the help.
  const std::string range = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        // Built before the text is rewritten, so the message quotes what was typed. A validator
        // refuses by returning a message and accepts by returning an empty string.
        const std::string refused = "takes " + range + ", not '" + text + "'";
        if (text.empty()) return refused;
        unsigned long long value = 0;
        for (char c : text) {
          // Digits only, so signs, spaces and fractions are refused.
          if (c < '0' || c > '9') return refused;
          const auto digit = static_cast<unsigned long long>(c - '0');
          // Tests for overflow before it happens. The largest value ends in ...1615: after ...161
          // a digit 5 still fits, as (max - 5) / 10 is ...161, but a digit 6 is refused, as (max -
          // 6) / 10 is ...160. This lets --seed take the full 64-bit range.
          if (value > (std::numeric_limits<unsigned long long>::max() - digit) / 10) return refused;
          value = value * 10 + digit;
        }
        if (value < min || value > max) return refused;
        text = std::to_string(value);
        return {};
      },
      range);
}

// Works like WholeNumber, but leaves the reading to strtod and narrows what it may see and return.
CLI::Validator RealNumber(double min, double max) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "a number from %g to %g", min, max);
  const std::string range = buf;
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        const std::string refused = "takes " + range + ", not '" + text + "'";
        // Decimal only: strtod would also take leading spaces and hexadecimal ("0x1p3").
        if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) return refused;
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(text.c_str(), &end);
        // The character filter lets through shapes such as "1.2.3" or "1-2", where strtod stops
        // early, so the end must be the end of the text. ERANGE catches values too large for a
        // double, such as "1e999".
        if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value) || value < min ||
            value > max)
          return refused;
        char exact[32];
        // 17 significant digits are enough to read back the same double, so the library's
        // conversion does not alter the checked value.
        std::snprintf(exact, sizeof exact, "%.17g", value);
        text = exact;
        return {};
      },
      range);
}

// ---- the command line ----------------------------------------------------------------------------

void AddFolders(CLI::App& command, Folders& folders, bool data, bool assets) {
  // The options keep references into `folders`, so the struct must live until parsing is done.
  // Each command asks only for the folders it uses: balance has no --data-dir, as its runs get
  // folders of their own.
  if (data)
    command
        .add_option("--data-dir", folders.data_dir,
                    "where progress and settings are kept (default: the per-user data folder)")
        ->type_name("DIR");
  if (assets)
    command.add_option("--assets-dir", folders.assets_dir, "the designer data: level files, tables")
        ->type_name("DIR")
        ->capture_default_str();
}

/// The deepest subcommand that was given, for pointing at its help.
std::string CommandPath(const CLI::App& app) {
  std::string path = app.get_name();
  const CLI::App* at = &app;
  for (;;) {
    // Without an argument this lists the subcommands found while parsing, not those defined, so it
    // also works after a parse that failed. For "ravelio level save" with a missing file the path
    // is "ravelio level save".
    auto given = at->get_subcommands();
    if (given.empty()) return path;
    at = given.front();
    path += " " + at->get_name();
  }
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app("Ravelio, the one-finger arcade runner, played headless.", "ravelio");
  app.footer(
      "Exit codes: 0 success, 1 failure, 2 bad usage or bad data.\n"
      "Each subcommand has its own help: ravelio play --help");
  // Exactly one subcommand must be given; with none, parsing fails and Run does not get to the
  // dispatch.
  app.require_subcommand(1);

  PlayOptions play;
  CLI::App& play_cmd = *app.add_subcommand("play", "play levels in a row headless at a fixed frame duration");
  // The help shows the default that the field holds when capture_default_str is called, so the
  // struct's own initial values are the ones documented.
  play_cmd.add_option("--levels", play.levels, "levels to play in a row")
      ->transform(WholeNumber(1, 100000))
      ->type_name("N")
      ->capture_default_str();
  play_cmd.add_option("--seed", play.seed, "seed of the game's randomness, a whole number")
      ->transform(WholeNumber(0, std::numeric_limits<std::uint64_t>::max()))
      ->type_name("S")
      ->capture_default_str();
  play_cmd.add_option("--fps", play.fps, "frames per simulated second")
      ->transform(WholeNumber(1, 1000))
      ->type_name("F")
      ->capture_default_str();
  play_cmd.add_option("--seconds", play.seconds, "simulated seconds a level may run before it is given up")
      ->transform(RealNumber(0, 86400))
      ->type_name("SECONDS")
      ->capture_default_str();
  // Held as text because the field is a bool; it becomes play.win after parsing.
  std::string result = "win";
  play_cmd.add_option("--result", result, "win: the autopilot plays to win; lose: it gives every level up")
      ->check(CLI::IsMember({"win", "lose"}))
      ->type_name("win|lose")
      ->capture_default_str();
  play_cmd.add_flag("--json", play.json, "one JSON object per level instead of a text line");
  play_cmd.add_flag("--verbose", play.verbose, "also print the game's warnings (errors are always printed)");
  CLI::Option* record =
      play_cmd.add_option("--record", play.record, "write the run's finger input to FILE")->type_name("FILE");
  CLI::Option* replay =
      play_cmd
          .add_option(
              "--replay", play.replay,
              "play the input recorded in FILE (its seed, fps, levels and result) instead of the autopilot")
          ->type_name("FILE");
  // Works in both directions: giving the two together is a parse error whichever comes first.
  record->excludes(replay);
  play_cmd
      .add_option("--level", play.level,
                  "play the level file FILE (as `ravelio level save` or the editor writes it) instead of the "
                  "level order, from a fresh player's data unless --data-dir is given")
      ->type_name("FILE");
  AddFolders(play_cmd, play.folders, true, true);
  play_cmd.footer(
      "Output: one line per level; with --json one object with level, result, finishRow, moneyEarned, "
      "money,\n"
      "highScore, frames, seconds and spent. The same seed, data and input give the same lines.\n"
      "Exit codes: 0 success, 1 failure, 2 bad usage or bad data.");

  ValidateOptions validate;
  CLI::App& validate_cmd =
      *app.add_subcommand("validate", "check level files and print every fault with file, record and field");
  validate_cmd
      .add_option("files", validate.files, "level files or folders of them (default: <assets>/Levels)")
      ->type_name("FILE");
  AddFolders(validate_cmd, validate.folders, false, true);

  LevelSaveOptions level_save;
  CLI::App& level_cmd = *app.add_subcommand("level", "level tools");
  level_cmd.require_subcommand(1);
  CLI::App& save_cmd = *level_cmd.add_subcommand(
      "save", "build a level template and write it as a level file with the saving tool");
  // Positional arguments are filled in the order they are added, so the template must stay ahead
  // of the file.
  save_cmd
      .add_option("template", level_save.level_template, "the level template (\"LevelTemplates/Level 0\")")
      ->required()
      ->type_name("TEMPLATE");
  save_cmd.add_option("file", level_save.file, "the level file to write")->required()->type_name("FILE");
  AddFolders(save_cmd, level_save.folders, false, true);

  // Shared by show and reset, which both bind its folders; only the one that was given writes to
  // it.
  StoreOptions store;
  CLI::App& store_cmd = *app.add_subcommand("store", "the progress and settings in the data folder");
  store_cmd.require_subcommand(1);
  CLI::App& show_cmd = *store_cmd.add_subcommand("show", "print every stored key and value");
  CLI::App& reset_cmd = *store_cmd.add_subcommand("reset", "remove every stored key: a fresh start");
  AddFolders(show_cmd, store.folders, true, false);
  AddFolders(reset_cmd, store.folders, true, false);

  BalanceOptions balance;
  CLI::App& balance_cmd = *app.add_subcommand(
      "balance", "play levels with player models on every core and sum up wins, rows, money and time");
  // Kept apart from balance.levels and balance.seeds, which must stay unset unless the option was
  // given. These numbers are what the help shows as defaults, so they must match the fallbacks in
  // RunBalance.
  int bal_levels = 30, bal_seeds = 10;
  std::vector<std::string> bal_models, bal_economies;
  CLI::Option* bal_levels_opt = balance_cmd.add_option("--levels", bal_levels, "levels 1..N to play")
                                    ->transform(WholeNumber(1, 1000))
                                    ->type_name("N")
                                    ->capture_default_str();
  CLI::Option* bal_seeds_opt = balance_cmd.add_option("--seeds", bal_seeds, "seeds 1..S for every model")
                                   ->transform(WholeNumber(1, 1000))
                                   ->type_name("S")
                                   ->capture_default_str();
  // A comma splits the list, so "strong,none" gives two names. The names are not checked here:
  // RunBalance passes them to MakeModels and answers its invalid_argument with the usage code.
  CLI::Option* bal_models_opt =
      balance_cmd.add_option("--models", bal_models, "steerings: strong, none, lanes, random, late, seeker")
          ->delimiter(',')
          ->type_name("LIST");
  CLI::Option* bal_economies_opt =
      balance_cmd
          .add_option("--economies", bal_economies, "economies: buy-claim, nobuy-claim, buy-refuse, nobuy-refuse")
          ->delimiter(',')
          ->type_name("LIST");
  // The default is not captured for the help, as the field starts at 0, which stands for one
  // thread per core. A typed 0 is refused.
  balance_cmd.add_option("--jobs", balance.jobs, "worker threads (default: one per core)")
      ->transform(WholeNumber(1, 1024))
      ->type_name("J");
  balance_cmd.add_option("--attempts", balance.maxAttempts, "lost attempts at a level before a run moves on")
      ->transform(WholeNumber(1, 100))
      ->type_name("N")
      ->capture_default_str();
  balance_cmd.add_flag("--check", balance.check,
                       "check the targets of <assets>/Data/Balance.json; exit 1 listing every one missed");
  balance_cmd.add_option("--json", balance.json, "write the table and every attempt to FILE as JSON")
      ->type_name("FILE");
  // The flag says the opposite of the field, so it is read into a local and inverted after
  // parsing.
  bool bal_quiet = false;
  balance_cmd.add_flag("--no-table", bal_quiet, "print no table (the check's lines only)");
  AddFolders(balance_cmd, balance.folders, false, true);
  balance_cmd.footer(
      "Unset levels, seeds, models and economies come from the targets' \"run\" with --check.\n"
      "Exit codes: 0 success, 1 a target missed or a run failed, 2 bad usage or bad data.");

  // This form of parse takes the arguments last first and without the program name, so the first
  // element is dropped: {"ravelio", "play", "--json"} becomes {"--json", "play"}. An empty list
  // stays empty and fails for want of a subcommand.
  std::vector<std::string> reversed(args.rbegin(), args.rend() - (args.empty() ? 0 : 1));
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e, out, err) == 0 ? kExitOk : kExitUsage;
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e, out, err) == 0 ? kExitOk : kExitUsage;
  } catch (const CLI::ParseError& e) {
    // Names the deepest command reached: a bad --fps after "play" points to 'ravelio play --help'.
    err << "ravelio: " << e.what() << " (try '" << CommandPath(app) << " --help')\n";
    return kExitUsage;
  }
  play.win = result == "win";
  // The progress line is for a person watching a terminal, never for a pipe or a file.
  play.progress = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;

  if (play_cmd.parsed()) return RunPlay(play, out, err);
  if (balance_cmd.parsed()) {
    // Only options that were typed are passed on. Copying the defaults as well would override the
    // levels, seeds, models and economies of the targets' "run".
    if (bal_levels_opt->count()) balance.levels = bal_levels;
    if (bal_seeds_opt->count()) balance.seeds = bal_seeds;
    if (bal_models_opt->count()) balance.models = bal_models;
    if (bal_economies_opt->count()) balance.economies = bal_economies;
    balance.table = !bal_quiet;
    balance.progress = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    return RunBalance(balance, out, err);
  }
  if (validate_cmd.parsed()) return RunValidate(validate, out, err);
  // The inner commands are tested, not "level" or "store", since those two require a subcommand
  // and do nothing by themselves.
  if (save_cmd.parsed()) return RunLevelSave(level_save, out, err);
  if (show_cmd.parsed()) return RunStoreShow(store, out, err);
  if (reset_cmd.parsed()) return RunStoreReset(store, out, err);
  return kExitUsage;  // unreachable: a subcommand is required
}

}  // namespace ravelio
