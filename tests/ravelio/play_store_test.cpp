// `ravelio play` and its files: one game per data folder, a run killed after a level keeps the level,
// a recording that cannot be written fails the run, a replay that is not a regular file is refused.
// Processes that must die or hit a limit run the real command line in a forked child.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "finish/finish_slot_multiplier.hpp"
#include "platform/log.hpp"
#include "platform/store.hpp"
#include "platform/store_lock.hpp"
#include "ravelio/cli.hpp"
#include "support/level_authoring.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

struct Result {
  int code;
  std::string out, err;
};

// Each test gets its own folder tree, with the data folder left for the game to create. The
// arguments are built apart from the run, so that the tests that fork can prepare them in the
// parent and run them in the child.
class PlayFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing_support::temp_dir(std::string("play-files-") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    data = root / "data";
  }

  std::vector<std::string> play_args(std::vector<std::string> more) const {
    // JSON output puts each level on a line of its own, which the kill test reads and parses.
    std::vector<std::string> args = {"ravelio",     "play",         "--json",       "--data-dir",
                                     data.string(), "--assets-dir", assets.string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  static Result run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = ravelio::Run(args, out, err);
    return {code, out.str(), err.str()};
  }

  engine::log::Capture log;
  fs::path root, data, assets = testing_support::repo_assets_dir();
};

// Reads from `fd` up to and including the first newline (or the end).
std::string read_line(int fd) {
  std::string line;
  char c;
  // Reading one byte at a time leaves whatever follows the newline in the pipe. The end of the
  // stream and a failed read both stop the loop, and the text so far is returned.
  while (::read(fd, &c, 1) == 1) {
    line += c;
    if (c == '\n') break;
  }
  return line;
}

// Ends at the end of the stream, which a pipe reports only once every write end is closed. The
// caller must therefore close its own copy of the write end first.
std::string read_all(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  return text;
}

TEST_F(PlayFiles, ASecondGameOnTheFolderIsToldItIsInUseAndExitsOne) {
  {
    // The lock is taken by the test's own process and the game runs in that process too, so two
    // holders must conflict even there, and the message names this process's id.
    const engine::DataFolderLock game(data);  // a game running on the folder
    ASSERT_TRUE(game.held()) << game.failure();
    const Result second = run(play_args({}));
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.err.find("the data folder '" + data.string() + "' is in use by another game (process " +
                              std::to_string(::getpid()) + ")"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(second.out, "");
    // Reset changes the store and so needs the lock, while show on the next line does not.
    EXPECT_EQ(run({"ravelio", "store", "reset", "--data-dir", data.string()}).code, 1);
    EXPECT_EQ(run({"ravelio", "store", "show", "--data-dir", data.string()}).code, 0) << "reading is fine";
  }
  // The lock went with the block above, so the same command now plays.
  const Result after = run(play_args({}));
  EXPECT_EQ(after.code, 0) << after.err;
}

TEST_F(PlayFiles, ARunKilledAfterALevelIsReportedKeepsThatLevel) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  // Fifty levels keep the child busy well after its first report, so the kill lands in the middle
  // of a run.
  const auto args = play_args({"--levels", "50"});
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child must leave through _exit. Returning from here would carry on with the rest of the
  // test program in a second process.
  if (pid == 0) {
    ::close(out[0]);
    ::dup2(out[1], STDOUT_FILENO);
    std::ostringstream err;
    ::_exit(ravelio::Run(args, std::cout, err));
  }
  ::close(out[1]);
  // Waits for the first level's line. It arrives only if the game flushes it as the level ends,
  // and the checks below need the progress to be saved before that line is printed.
  const std::string line = read_line(out[0]);
  ::kill(pid, SIGKILL);
  int status = 0;
  // The child has to be gone before the store is opened, since the system releases its lock when
  // it dies.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(out[0]);
  // Fails if the child ended by itself, in which case nothing was interrupted.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status << ", " << line;
  const auto level = nlohmann::json::parse(line);
  ASSERT_EQ(level["level"], 1);
  ASSERT_EQ(level["result"], "win");

  // A new capture, so the count below covers only the opening of the store.
  engine::log::Capture restart_log;
  const engine::KeyValueStore restart(data);
  // No error means that the kill did not leave a half-written store behind.
  EXPECT_EQ(restart_log.count(engine::log::Level::Error), 0u);
  EXPECT_GE(restart.get_int("LastLevel", 0), 1) << "the finished level is kept";
  // At least, not exactly: the child may have finished further levels between printing the line
  // and receiving the signal.
  EXPECT_GE(restart.get_int("HIGH_SCORE", 0), level["highScore"].get<int>());
  EXPECT_GT(restart.get_int("Money", 0), 0);
  // The killed game left its lock file but no lock: the next game starts.
  EXPECT_TRUE(engine::DataFolderLock(data).held());
}

TEST_F(PlayFiles, ARecordingThatCannotBeWrittenFailsTheRunNamingTheReason) {
  const fs::path recording = root / "run.jsonl";
  int err_pipe[2];
  ASSERT_EQ(::pipe(err_pipe), 0);
  const auto args = play_args({"--levels", "3", "--record", recording.string()});
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The file size limit applies to the whole process, and a lowered hard limit cannot be raised
  // again without privileges, so it is set in a child.
  if (pid == 0) {
    ::close(err_pipe[0]);
    // A disk that fills up: writes past 8 KiB fail (EFBIG) instead of raising the signal.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8 * 1024, 8 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The messages are gathered in memory and sent through the pipe at the end. A pipe is not a
    // regular file, so the size limit does not touch it.
    std::ostringstream out, err;
    const int code = ravelio::Run(args, out, err);
    const std::string text = err.str();
    // 9 is outside the game's own exit codes of 0, 1 and 2, so a failed pipe cannot pass for the
    // expected failure.
    if (::write(err_pipe[1], text.data(), text.size()) < 0) ::_exit(9);
    ::_exit(code);
  }
  ::close(err_pipe[1]);
  // The pipe is drained before waiting. The other way round, a child blocked on a full pipe and a
  // parent waiting for its exit would hang each other.
  const std::string err = read_all(err_pipe[0]);
  ::close(err_pipe[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  EXPECT_NE(err.find("cannot write the recording '" + recording.string() + "': File too large"),
            std::string::npos)
      << err;
}

TEST_F(PlayFiles, AReplayThatIsNotARegularFileIsRefusedWithoutOpeningIt) {
  const fs::path fifo = root / "run.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const Result fromFifo = run(play_args({"--replay", fifo.string()}));  // would block if opened
  EXPECT_EQ(fromFifo.code, 2);
  EXPECT_NE(fromFifo.err.find(fifo.string() + ": not a regular file"), std::string::npos) << fromFifo.err;
  // A folder exists and can be named, but it gets the same refusal as the FIFO.
  const Result fromFolder = run(play_args({"--replay", root.string()}));
  EXPECT_EQ(fromFolder.code, 2);
  EXPECT_NE(fromFolder.err.find(root.string() + ": not a regular file"), std::string::npos) << fromFolder.err;
}

TEST_F(PlayFiles, ARecordingsRangesNameBothEnds) {
  struct Case {
    const char* second_line;
    const char* message;
  };
  // The upper end for the level comes from the recording's own header, which states one level, so
  // the range reads from 1 to 1. The frame's upper end is the largest 32-bit int.
  const Case cases[] = {
      {R"({"level":1,"frame":-1,"action":"up"})",
       "field \"frame\": expected a whole number from 0 to 2147483647"},
      {R"({"level":2,"frame":3,"action":"up"})", "field \"level\": expected a whole number from 1 to 1"},
  };
  const fs::path recording = root / "run.jsonl";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second_line);
    std::ofstream(recording, std::ios::trunc)
        << R"({"ravelio":"record","version":1,"seed":1,"fps":60,"levels":1,"result":"win"})"
        << "\n"
        << c.second_line << "\n";
    const Result r = run(play_args({"--replay", recording.string()}));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(recording.string() + ": line 2: " + c.message), std::string::npos) << r.err;
  }
}

}  // namespace
