// Starting and stopping numfall-leaderboard as an operator would: settings from the
// environment, one clear sentence and the right exit status for each mistake, and
// a clean exit on SIGTERM or SIGINT.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "client/leaderboard_client.hpp"
#include "support/child_process.hpp"

namespace nf::lb {
namespace {

using testing::ReadFile;
using testing::RunToExit;
using testing::ServerBinary;
using testing::ServerProcess;
using testing::TempDir;

class ServerStartup : public ::testing::Test {
 protected:
  std::string Log() const { return dir_.Path() + "/startup.log"; }
  TempDir dir_;
};

TEST_F(ServerStartup, OperatorMistakesEndWithOneSentenceAndTheRightStatus) {
  const std::string notADatabase = dir_.Path() + "/notes.txt";
  // A SQLite file opens with a fixed 100-byte header. These 300 bytes are long enough to hold one
  // but do not match it, and the text is kept to compare with the file after the run.
  const std::string notes(300, 'n');
  // The temporary stream closes at the end of this statement, so the text is on disk before a
  // server opens the file.
  std::ofstream(notADatabase) << notes;
  // Status 2 means a setting was refused, 1 that the settings were understood but the store could
  // not be opened. The text in mentions must appear in the output; for a bad environment value it
  // is the variable's name, not the option's.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    const char* mentions;
  };
  // The cases that get past the settings pass port 0, which lets the system pick a free port, so a
  // busy default port cannot be the reason they fail.
  const Case cases[] = {
      {{"--colour", "red"}, {}, 2, "unknown option --colour"},
      {{"--port", "eighty"}, {}, 2, "--port"},
      {{}, {"NUMFALL_LB_PORT=99999"}, 2, "NUMFALL_LB_PORT"},
      {{"--store", "memcached://x:1"}, {}, 2, "--store"},
      {{"--port", "0", "--db", dir_.Path() + "/missing/folder/lb.sqlite3"}, {}, 1, "missing/folder"},
      {{"--port", "0", "--db", notADatabase}, {}, 1, "notes.txt"},
      {{"--port", "0", "--store", "redis://127.0.0.1:1"}, {}, 1,  // nothing listens on port 1
       "cannot reach Redis"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunToExit(ServerBinary(), c.args, Log(), c.env), c.status) << c.mentions;
    const std::string log = ReadFile(Log());
    EXPECT_NE(log.find(c.mentions), std::string::npos) << log;
    // One newline means one line of output: no usage text, stack of errors or second message after
    // the first.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  }
  EXPECT_EQ(ReadFile(notADatabase), notes) << "a file that is not a database is left as it was";
}

TEST_F(ServerStartup, HelpListsTheOptions) {
  EXPECT_EQ(RunToExit(ServerBinary(), {"--help"}, Log()), 0);
  const std::string usage = ReadFile(Log());
  // The list is kept by hand, so a new option is checked here only once it is added.
  for (const char* option : {"--port", "--bind", "--db", "--store", "--rate-limit", "--cors-origin", "--trusted-proxy",
                             "--max-connections", "--drain-timeout", "--registrations-per-hour"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

TEST_F(ServerStartup, ATakenPortIsReportedNotShared) {
  std::string error;
  // This server must stay alive until the second has exited. Each has its own database file,
  // leaving the port as the only thing they compete for.
  auto first = ServerProcess::Start({"--db", dir_.Path() + "/a.sqlite3"}, dir_.Path() + "/a.log", error);
  ASSERT_TRUE(first) << error;
  const std::vector<std::string> args{"--port", std::to_string(first->Port()), "--db", dir_.Path() + "/b.sqlite3"};
  // Were the listening socket opened with SO_REUSEPORT, both processes could bind the same port,
  // and the second would keep running instead of ending with status 1.
  EXPECT_EQ(RunToExit(ServerBinary(), args, Log()), 1);
  EXPECT_NE(ReadFile(Log()).find("cannot listen"), std::string::npos) << ReadFile(Log());
}

TEST_F(ServerStartup, SettingsComeFromTheEnvironment) {
  const std::string db = dir_.Path() + "/from-env.sqlite3";
  std::string error;
  // The argument list is empty, so the database path and the access log can only be set through
  // the environment.
  auto server = ServerProcess::Start({}, Log(), error, {"NUMFALL_LB_DB=" + db, "NUMFALL_LB_ACCESS_LOG=1"});
  ASSERT_TRUE(server) << error;
  Client client(ClientOptions{server->Url(), 5000, ""});
  ASSERT_TRUE(client.Register("Ann"));
  EXPECT_TRUE(std::filesystem::exists(db));
  EXPECT_EQ(server->Stop(), 0);
  // The log is read after Stop, once the server has finished writing. The line holds method, path
  // and status, 201 being the answer to a new player.
  EXPECT_NE(ReadFile(Log()).find("POST /v1/players 201"), std::string::npos) << ReadFile(Log());
}

TEST_F(ServerStartup, SigtermAndSigintStopItCleanlyWithAConnectionOpen) {
  for (int signal : {SIGTERM, SIGINT}) {
    std::string error;
    // Both rounds use the same database path, so the second start also has to open the file the
    // first one left behind.
    auto server = ServerProcess::Start({"--db", dir_.Path() + "/s.sqlite3"}, Log(), error);
    ASSERT_TRUE(server) << error;
    Client client(ClientOptions{server->Url(), 5000, ""});
    ASSERT_TRUE(client.Health());  // leaves a keep-alive connection open
    // The default action of either signal would kill the process before it could write "stopped",
    // so the status and the log line together show that the signal was handled.
    EXPECT_EQ(server->Stop(signal), 0) << "signal " << signal;
    EXPECT_NE(ReadFile(Log()).find("stopped"), std::string::npos) << ReadFile(Log());
    // Reached() is checked rather than plain success, because an error status such as 503 would
    // also count as failure although a server had answered.
    EXPECT_FALSE(client.Health().Reached()) << "nothing listens any more";
  }
}

}  // namespace
}  // namespace nf::lb
