// Tests for PreferenceStore: values across reopen, awkward keys, a killed
// writer, damaged databases moved aside, and folders that cannot be used.
#include "platform/preference_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "full_disk.hpp"

namespace nf {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = testing::TempDir() + "/prefs-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Builds a database behind the store's back, as another program (or an
// older build) would have left it.
void RunRawSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

// What SQLite alone makes of the file, as an older build or another tool
// would: its own file system, its own recovery of the log.
std::string PlainSqliteValue(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  std::string value = "(unreadable)";
  sqlite3_stmt* query = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT coalesce(int_value, text_value) FROM preferences WHERE key = ?1", -1, &query,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_text(query, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(query);
    value = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(query, 0))
                             : rc == SQLITE_DONE ? "(missing)" : sqlite3_errmsg(db);
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  return value;
}

class PreferenceStoreTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()) << "mkdtemp failed"; }

  std::unique_ptr<PreferenceStore> OpenStore() {
    std::string error;
    auto store = PreferenceStore::Open(path_, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
  }

  // Files named "<db>.corrupt-..." without the -wal/-shm companions.
  std::vector<std::string> AsideFiles() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      const std::string name = entry.path().filename().string();
      const bool companion = name.size() > 4 && (name.ends_with("-wal") || name.ends_with("-shm"));
      if (name.starts_with("prefs.db.corrupt-") && !companion) found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  TempFolder folder_;
  std::string path_ = folder_.path() + "/prefs.db";
};

TEST_F(PreferenceStoreTest, ValuesSurviveCloseAndReopen) {
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("SS_LEVEL_KEY", 7);
    store->SetInt("MISSILE", 3);
    store->SetInt("MISSILE", 5);
    store->SetString("name", "Ada");
    store->SetString("name", "Grace");
    store->SetInt64("next_reward", int64_t{1} << 40);
    store->SetInt("gone", 1);
    store->DeleteKey("gone");
  }
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("SS_LEVEL_KEY"), 7);
  EXPECT_EQ(store->GetInt("MISSILE"), 5);
  EXPECT_EQ(store->GetString("name"), "Grace");
  EXPECT_EQ(store->GetInt64("next_reward"), int64_t{1} << 40);
  EXPECT_EQ(store->GetInt("BOMB"), 0);
  EXPECT_EQ(store->GetInt("BOMB", 9), 9);
  EXPECT_EQ(store->GetString("missing", "fallback"), "fallback");
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_EQ(store->GetInt("gone"), 0);
  EXPECT_TRUE(store->HasKey("name"));
  EXPECT_TRUE(AsideFiles().empty());
}

// The table layout is what other tools and later builds read.
TEST_F(PreferenceStoreTest, RowsUseThePreferencesTable) {
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("COINS", 42);
    store->SetString("USER", "zed");
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, int_value, text_value FROM preferences ORDER BY key", -1, &query,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)), "COINS");
  EXPECT_EQ(sqlite3_column_int(query, 1), 42);
  EXPECT_EQ(sqlite3_column_type(query, 2), SQLITE_NULL);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)), "USER");
  EXPECT_EQ(sqlite3_column_type(query, 1), SQLITE_NULL);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 2)), "zed");
  EXPECT_EQ(sqlite3_step(query), SQLITE_DONE);
  sqlite3_finalize(query);
  sqlite3_close(db);
}

TEST_F(PreferenceStoreTest, AKeyHoldsOneKindOfValueAtATime) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->SetInt("k", 4);
  store->SetString("k", "four");
  EXPECT_EQ(store->GetInt("k", -1), -1);
  EXPECT_EQ(store->GetString("k"), "four");
  store->SetInt("k", 5);
  EXPECT_EQ(store->GetString("k", "none"), "none");
  EXPECT_EQ(store->GetInt("k"), 5);
}

// A reserved key is room in memory only: no value until written, and a
// stored value is never hidden or reset by reserving its key.
TEST_F(PreferenceStoreTest, AReservedKeyHasNoValueUntilItIsWritten) {
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("kept", 8);
    store->ReserveKey("kept");
    store->ReserveKey("coins");
    store->ReserveKey("name");
    EXPECT_EQ(store->GetInt("kept"), 8);
    EXPECT_FALSE(store->HasKey("coins"));
    EXPECT_EQ(store->GetInt("coins", 3), 3);
    EXPECT_EQ(store->GetString("name", "none"), "none");
    store->SetInt("coins", 12);
    EXPECT_TRUE(store->HasKey("coins"));
    EXPECT_EQ(store->GetInt("coins"), 12);
  }
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("coins"), 12);
  EXPECT_EQ(store->GetInt("kept"), 8);
  EXPECT_FALSE(store->HasKey("name")) << "a reserved key never written is not stored";
}

// A deleted key's row id goes to the next row inserted: a write of the
// deleted key that still went to that id would overwrite another key.
TEST_F(PreferenceStoreTest, ARowIdFreedByADeleteNeverTakesAnotherKeysWrite) {
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("OLD", 1);
  }
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("OLD"), 1) << "read: the store now knows its row";
  store->DeleteKey("OLD");
  store->SetInt("NEW", 2);  // the table's last row id again
  store->SetString("OLD", "back");
  store->SetInt("NEW", 3);
  store->SetString("OLD", "again");
  store.reset();
  EXPECT_EQ(PlainSqliteValue(path_, "NEW"), "3");
  EXPECT_EQ(PlainSqliteValue(path_, "OLD"), "again");
  auto reopened = OpenStore();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetInt("NEW"), 3);
  EXPECT_EQ(reopened->GetString("OLD"), "again");
}

TEST_F(PreferenceStoreTest, IntReadsClampWideValues) {
  struct Case {
    int64_t stored;
    int expected;
  };
  const Case cases[] = {
      {int64_t{1} << 40, INT_MAX},       {-(int64_t{1} << 40), INT_MIN}, {INT_MAX, INT_MAX},
      {INT_MIN, INT_MIN},                {int64_t{INT_MAX} + 1, INT_MAX}, {-1, -1},
  };
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  for (const Case& c : cases) {
    store->SetInt64("wide", c.stored);
    EXPECT_EQ(store->GetInt("wide"), c.expected) << "stored " << c.stored;
    EXPECT_EQ(store->GetInt64("wide"), c.stored);
  }
}

TEST_F(PreferenceStoreTest, AwkwardKeysAndValuesSurviveExactly) {
  struct Case {
    std::string key;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"'; DROP TABLE preferences; --", "x"},
      {"x", "'); DELETE FROM preferences; --"},
      {"quote\"d", "it's \"quoted\""},
      {"Coins", "upper"},
      {"coins", "lower"},
      {"", "value of the empty key"},
      {"empty value", ""},
      {std::string("nul\0key", 7), std::string("a\0b", 3)},
      {"nul", "must not collide with the key above"},
      {"unicode \xe2\x9c\x93", "na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac"},
      {"?1", "?2"},
      {"%s%n", "%s"},
      {"long", std::string(100000, 'z')},
  };
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    for (const Case& c : cases) store->SetString(c.key, c.value);
  }
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  for (const Case& c : cases) {
    EXPECT_TRUE(store->HasKey(c.key)) << c.key;
    EXPECT_EQ(store->GetString(c.key, "missing"), c.value) << c.key;
  }
}

// A default string_view has no data pointer; it must still mean "", not NULL.
TEST_F(PreferenceStoreTest, DefaultStringViewsAreEmptyStrings) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->SetString(std::string_view{}, "first");
  store->SetString(std::string_view{}, "second");
  EXPECT_EQ(store->GetString(""), "second");
  store->SetString("blank", std::string_view{});
  EXPECT_TRUE(store->HasKey("blank"));
  EXPECT_EQ(store->GetString("blank", "fallback"), "");
  store->DeleteKey(std::string_view{});
  EXPECT_FALSE(store->HasKey(""));
}

bool ReadInt(int fd, int* value) {
  char* out = reinterpret_cast<char*>(value);
  size_t got = 0;
  while (got < sizeof(int)) {
    const ssize_t n = read(fd, out + got, sizeof(int) - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// The child writes K = i, then S = i, then reports i: so every reported i is
// committed in both, and K is at most one ahead of S and of the report.
[[noreturn]] void WriteUntilKilled(const std::string& path, int report_fd) {
  std::string error;
  auto store = PreferenceStore::Open(path, &error);
  if (!store) _exit(2);
  for (int i = 1; i < 10000000; ++i) {
    store->SetInt("K", i);
    store->SetString("S", std::to_string(i));
    if (write(report_fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
  }
  _exit(4);
}

// A writer in a child process that reports each value it has stored through
// a pipe, as a game shows it: the last report is what must survive.
struct ChildRun {
  int last = 0;  // the last value reported
  int status = -1;
  bool Killed() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
};

// kill_after > 0: the child is killed once it has reported that value;
// otherwise it runs until it ends (or kills) itself.
ChildRun RunReportingChild(void (*writer)(const std::string& path, int report_fd), const std::string& path,
                           int kill_after) {
  ChildRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    close(fds[0]);
    writer(path, fds[1]);
    _exit(6);
  }
  close(fds[1]);
  int value = 0;
  while ((kill_after <= 0 || run.last < kill_after) && ReadInt(fds[0], &value)) run.last = value;
  if (kill_after > 0) kill(child, SIGKILL);
  waitpid(child, &run.status, 0);
  while (ReadInt(fds[0], &value)) run.last = value;  // reports still in the pipe
  close(fds[0]);
  return run;
}

// The same in frames, as play writes: the worker commits each frame while
// it is shown, and past a few hundred frames folds the log while they go on;
// the next log is written over the old one from its start. A frame's writes
// are reported once the frame has ended with none pending (during a fold
// they wait for a later frame).
[[noreturn]] void WriteFramesUntilKilled(const std::string& path, int report_fd) {
  std::string error;
  auto store = PreferenceStore::Open(path, &error);
  if (!store) _exit(2);
  for (int i = 1; i < 10000000; ++i) {
    store->BeginBatch();
    store->SetInt("K", i);
    store->SetString("S", std::to_string(i));
    store->EndBatch();
    store->WaitForCommit();
    if (store->PendingWrites() == 0 && write(report_fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
  }
  _exit(4);
}

TEST_F(PreferenceStoreTest, EveryReportedCommitSurvivesKillNine) {
  struct Case {
    const char* writer_name;
    void (*writer)(const std::string& path, int report_fd);
    int kill_after;
  };
  const Case cases[] = {
      {"writes", WriteUntilKilled, 1},          {"writes", WriteUntilKilled, 25},
      {"writes", WriteUntilKilled, 300},        {"writes", WriteUntilKilled, 1500},
      {"frames", WriteFramesUntilKilled, 300},  {"frames", WriteFramesUntilKilled, 1500},
      {"frames", WriteFramesUntilKilled, 5000},
  };
  for (const Case& c : cases) {
    const int kill_after = c.kill_after;
    SCOPED_TRACE(std::string(c.writer_name) + ", kill after " + std::to_string(kill_after) + " reports");
    const std::string path = folder_.path() + "/killed-" + c.writer_name + std::to_string(kill_after) + ".db";
    const ChildRun run = RunReportingChild(c.writer, path, kill_after);
    ASSERT_TRUE(run.Killed()) << "child ended on its own: " << run.status;
    const int last = run.last;
    ASSERT_GE(last, kill_after);

    // The killed store's log, as it left it, read by SQLite alone first.
    const std::string plain_s = PlainSqliteValue(path, "S");
    const std::string plain_k = PlainSqliteValue(path, "K");
    std::string error;
    auto store = PreferenceStore::Open(path, &error);
    ASSERT_NE(store, nullptr) << error;
    const int k = store->GetInt("K");
    const int s = std::stoi(store->GetString("S", "0"));
    EXPECT_GE(s, last);
    EXPECT_LE(k, last + 1);
    EXPECT_TRUE(k == s || k == s + 1) << "K " << k << " S " << s;
    EXPECT_EQ(plain_s, std::to_string(s));
    EXPECT_EQ(plain_k, std::to_string(k));
    EXPECT_TRUE(AsideFiles().empty());
  }
}

struct Damage {
  const char* name;
  void (*make)(const std::string& path);
};

void MakeGarbage(const std::string& path) {
  std::string bytes = "this was never a database";
  for (int i = 0; i < 8192; ++i) bytes.push_back(static_cast<char>((i * 131 + 7) & 0xff));
  WriteFile(path, bytes);
}

void MakeForeignSchema(const std::string& path) {
  RunRawSql(path, "CREATE TABLE preferences(name TEXT, score REAL); INSERT INTO preferences VALUES('a', 1.5);");
}

// Right columns, but without the primary key no write could find its row.
void MakeKeylessSchema(const std::string& path) {
  RunRawSql(path, "CREATE TABLE preferences(key TEXT, int_value INTEGER, text_value TEXT);");
}

void MakeFullDatabase(const std::string& path) {
  std::string sql = "CREATE TABLE preferences(key TEXT PRIMARY KEY, int_value INTEGER, text_value TEXT);";
  for (int i = 0; i < 400; ++i) {
    sql += "INSERT INTO preferences VALUES('key" + std::to_string(i) + "', " + std::to_string(i) + ", '" +
           std::string(200, 'v') + "');";
  }
  RunRawSql(path, sql);
}

// A real database whose second half is gone, as after a bad copy.
void MakeTruncated(const std::string& path) {
  MakeFullDatabase(path);
  const std::string bytes = ReadFile(path);
  WriteFile(path, bytes.substr(0, bytes.size() / 2));
}

// Header and schema intact, one table page scribbled over: only a check of
// the pages themselves notices, and the reads that hit it would fail later.
// All a file keeps after a cut copy or a full disk at the wrong moment.
void MakeEmpty(const std::string& path) { WriteFile(path, ""); }

void MakeDamagedPage(const std::string& path) {
  MakeFullDatabase(path);
  std::string bytes = ReadFile(path);
  ASSERT_GT(bytes.size(), 11u * 4096);
  bytes.replace(10 * 4096 + 100, 500, std::string(500, '\xab'));
  WriteFile(path, bytes);
}

TEST_F(PreferenceStoreTest, UnreadableDatabaseIsMovedAsideUntouched) {
  const Damage damages[] = {
      {"garbage bytes", MakeGarbage},
      {"foreign schema", MakeForeignSchema},
      {"keyless schema", MakeKeylessSchema},
      {"truncated", MakeTruncated},
      {"damaged page", MakeDamagedPage},
      {"empty file with no log", MakeEmpty},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    fs::remove_all(folder_.path());
    fs::create_directories(folder_.path());
    damage.make(path_);
    ASSERT_TRUE(fs::exists(path_));
    const std::string original = ReadFile(path_);

    testing::internal::CaptureStderr();
    auto store = OpenStore();
    const std::string notice = testing::internal::GetCapturedStderr();
    ASSERT_NE(store, nullptr);

    const std::vector<std::string> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), original);
    EXPECT_NE(notice.find(path_), std::string::npos) << notice;
    EXPECT_NE(notice.find(aside[0]), std::string::npos) << notice;
    EXPECT_EQ(notice.find('\n'), notice.size() - 1) << notice;

    EXPECT_EQ(store->GetInt("K"), 0);
    store->SetInt("K", 11);
    store.reset();
    auto reopened = OpenStore();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetInt("K"), 11);
  }
}

// A second bad file in the same second must not overwrite the first, and a
// log beside the bad file travels with it.
TEST_F(PreferenceStoreTest, MovedAsideFilesAreNeverOverwritten) {
  const std::string first = "first garbage, definitely not SQLite";
  const std::string first_log = "a log that belongs to the first file";
  const std::string second = "second garbage, also not SQLite";
  WriteFile(path_, first);
  WriteFile(path_ + "-wal", first_log);
  testing::internal::CaptureStderr();
  EXPECT_NE(OpenStore(), nullptr);
  WriteFile(path_, second);
  EXPECT_NE(OpenStore(), nullptr);
  testing::internal::GetCapturedStderr();

  const std::vector<std::string> aside = AsideFiles();
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents = {ReadFile(aside[0]), ReadFile(aside[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{first, second}));
  const std::string& first_aside = ReadFile(aside[0]) == first ? aside[0] : aside[1];
  EXPECT_EQ(ReadFile(first_aside + "-wal"), first_log);
}

// An earlier build's file (rollback journal, extra tables) is a good file.
TEST_F(PreferenceStoreTest, ValidDatabaseWrittenElsewhereIsKept) {
  RunRawSql(path_,
            "CREATE TABLE preferences(key TEXT PRIMARY KEY, int_value INTEGER, text_value TEXT);"
            "CREATE TABLE notes(body TEXT);"
            "INSERT INTO preferences VALUES('BP_LEVEL_KEY', 12, NULL);"
            "INSERT INTO preferences VALUES('USER', NULL, 'kim');");
  testing::internal::CaptureStderr();
  auto store = OpenStore();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("BP_LEVEL_KEY"), 12);
  EXPECT_EQ(store->GetString("USER"), "kim");
  EXPECT_TRUE(AsideFiles().empty());
}

// The next log is written over the folded one from its start, in the room
// the first one took: the log's file stops growing.
TEST_F(PreferenceStoreTest, WriteAheadLogGrowsUntilCheckpointThenStartsOver) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  // The default automatic checkpoint would recycle the log at 1000 pages.
  constexpr int kWrites = 1500;
  for (int i = 0; i < kWrites; ++i) store->SetInt("K", i);
  EXPECT_GE(store->LogPages(), kWrites);
  const std::string log = path_ + "-wal";
  // One frame of a page (1 KiB in a new store) and its header per commit.
  const std::uintmax_t grown = fs::file_size(log);
  EXPECT_GT(grown, uintmax_t{1200} * 1024);
  store->Checkpoint();
  EXPECT_LE(store->LogPages(), 1) << "only the commit that begins the next log";
  for (int i = 0; i < kWrites; ++i) store->SetInt("K", kWrites + i);
  EXPECT_LE(fs::file_size(log), grown);
  EXPECT_EQ(store->GetInt("K"), 2 * kWrites - 1);
  store.reset();
  EXPECT_FALSE(fs::exists(log)) << "a closed store leaves no log";
  EXPECT_EQ(OpenStore()->GetInt("K"), 2 * kWrites - 1);
}

// Every scene load is a calm moment that asks for a fold; one with nothing
// committed since the last fold (or since the store opened) leaves the disk
// alone, and the next real commit is folded again.
TEST_F(PreferenceStoreTest, ACheckpointWithNothingNewToFoldLeavesTheLogAlone) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->Checkpoint();
  EXPECT_EQ(store->Folds(), 1) << "the new file's table is folded";
  store->Checkpoint();
  EXPECT_EQ(store->Folds(), 1);
  store->SetInt("K", 7);
  store->Checkpoint();
  EXPECT_EQ(store->Folds(), 2);
  EXPECT_EQ(store->LogPages(), 1);
  store->Checkpoint();
  EXPECT_EQ(store->Folds(), 2);
  store.reset();
  auto reopened = OpenStore();
  reopened->Checkpoint();
  EXPECT_EQ(reopened->Folds(), 0) << "a store opened on a folded file has only its own first commit";
  reopened->SetInt("K", 8);
  reopened->Checkpoint();
  EXPECT_EQ(reopened->Folds(), 1);
  reopened.reset();
  EXPECT_EQ(OpenStore()->GetInt("K"), 8);
}

// A table grown with rows the game never wrote is not read into memory:
// only the keys the game asks for are held.
TEST_F(PreferenceStoreTest, OnlyTheKeysAskedForAreHeldHoweverManyRowsThereAre) {
  RunRawSql(path_,
            "CREATE TABLE preferences(key TEXT PRIMARY KEY, int_value INTEGER, text_value TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
            "INSERT INTO preferences SELECT 'junk' || i, i, NULL FROM n;"
            "INSERT INTO preferences VALUES('COINS', 42, NULL), ('NAME', NULL, 'Ada');");
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->HeldKeys(), 0u);
  EXPECT_EQ(store->GetInt("COINS"), 42);
  EXPECT_EQ(store->GetString("NAME"), "Ada");
  EXPECT_FALSE(store->HasKey("MISSING"));
  EXPECT_EQ(store->GetInt("junk77"), 77) << "a row is there when asked for";
  EXPECT_EQ(store->HeldKeys(), 4u);
  store->DeleteKey("junk78");
  store.reset();
  auto reopened = OpenStore();
  ASSERT_NE(reopened, nullptr);
  EXPECT_FALSE(reopened->HasKey("junk78")) << "a key never read is deleted all the same";
  EXPECT_EQ(reopened->GetInt("junk79"), 79);
}

// A folder where SQLite's shared-memory index would go once opened a store
// that silently saved nothing. The store keeps no such index: it saves.
TEST_F(PreferenceStoreTest, AFolderInPlaceOfTheSharedMemoryFileChangesNothing) {
  fs::create_directories(path_ + "-shm");
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("COINS", 12);
    EXPECT_FALSE(store->SavingFails());
  }
  auto reopened = OpenStore();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetInt("COINS"), 12);
}

// Two games on one folder: the last writer would win and coins would be
// lost every time. The second one is refused before it reads anything.
TEST_F(PreferenceStoreTest, ASecondStoreOnTheSameFileIsRefusedWithASentence) {
  auto first = OpenStore();
  ASSERT_NE(first, nullptr);
  first->SetInt("COINS", 40);
  // Another process, as a second game would be.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    auto second = PreferenceStore::Open(path_, &error);
    const bool refused = second == nullptr && error.find("Another game") != std::string::npos &&
                         error.find("--data-dir") != std::string::npos && error.find('\n') == std::string::npos;
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second store opened, or said the wrong thing";
  first->SetInt("COINS", 41);
  first.reset();
  auto reopened = OpenStore();
  ASSERT_NE(reopened, nullptr) << "a closed store lets the next game in";
  EXPECT_EQ(reopened->GetInt("COINS"), 41);
}

// A full disk, as RLIMIT_FSIZE makes it: the write fails, the value stays
// pending, and it is stored by the first commit that can after space returns.
int FillUpThenRecover(const std::string& path) {
  auto store = PreferenceStore::Open(path, nullptr);
  if (!store) return 2;
  store->SetInt("BEST", 1);
  faults::FullDisk disk(96 * 1024);
  int best = 1;
  while (!store->SavingFails() && best < 100000) store->SetString("PAD", std::string(1000 + best++, 'x'));
  if (!store->SavingFails()) return 3;
  // Play goes on while nothing can be saved.
  store->BeginBatch();
  store->SetInt("BEST", 366);
  store->SetInt("COINS", 43);
  store->EndBatch();
  if (store->GetInt("BEST") != 366 || store->PendingWrites() < 2 || store->Flush()) return 4;
  disk.Lift();
  if (!store->Flush() || store->SavingFails() || store->PendingWrites() != 0) return 5;
  return 0;
}

TEST_F(PreferenceStoreTest, AWriteThatCannotBeStoredIsKeptAndStoredOnceItCan) {
  ASSERT_EQ(faults::ExitCodeInAChild([&] { return FillUpThenRecover(path_); }), 0)
      << "the step that failed, see FillUpThenRecover";
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("BEST"), 366);
  EXPECT_EQ(store->GetInt("COINS"), 43);
}

// The room reserved for the log at open takes commits even once the disk is
// full; the commit that needs more room fails and says so, and a kill right
// then loses none of the commits before it. Reports each stored value.
[[noreturn]] void FillUpWhileMapped(const std::string& path, int report_fd) {
  auto store = PreferenceStore::Open(path, nullptr);
  if (!store) _exit(2);
  store->SetInt("BEST", 1);
  std::error_code ec;
  const auto log_size = fs::file_size(path + "-wal", ec);
  if (ec || log_size == 0) _exit(3);
  faults::FullDisk disk(log_size);  // not a byte more than the log holds now
  for (int best = 2; best < 1000000; ++best) {
    store->SetInt("BEST", best);
    if (store->SavingFails()) raise(SIGKILL);
    if (write(report_fd, &best, sizeof best) != static_cast<ssize_t>(sizeof best)) _exit(4);
  }
  _exit(5);
}

TEST_F(PreferenceStoreTest, AFullDiskPastTheLogsRoomFailsThatCommitAndKeepsTheOthers) {
  const ChildRun run = RunReportingChild(FillUpWhileMapped, path_, 0);
  ASSERT_TRUE(run.Killed()) << "the disk never filled: " << run.status;
  const int last = run.last;
  // A 1 KiB page per commit: the log's room held dozens past the full disk.
  EXPECT_GT(last, 20) << "commits into the reserved room failed";
  EXPECT_EQ(PlainSqliteValue(path_, "BEST"), std::to_string(last));
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("BEST"), last);
}

// A game's frames commit all the time; folded back only at scene loads the
// log reached a megabyte in one game. Past its bound the worker folds it
// while frames go on, and nothing written meanwhile is lost.
TEST_F(PreferenceStoreTest, FramesKeepTheLogSmallWithoutLosingAWrite) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  int mostPages = 0;
  std::uintmax_t biggestLog = 0;
  constexpr int kFrames = 3000;
  for (int frame = 1; frame <= kFrames; ++frame) {
    store->BeginBatch();
    store->SetInt("BEST", frame);
    store->SetString("NAME", "frame " + std::to_string(frame));
    store->EndBatch();
    mostPages = std::max(mostPages, store->LogPages());
    std::error_code ec;
    biggestLog = std::max(biggestLog, fs::file_size(path_ + "-wal", ec));
  }
  ASSERT_TRUE(store->Flush()) << "waits for a checkpoint still under way";
  EXPECT_GE(store->BackgroundCheckpoints(), 1);
  EXPECT_LE(mostPages, PreferenceStore::kLogCheckpointPages + 8);
  EXPECT_LT(biggestLog, std::uintmax_t{400} * 1024) << "three thousand frames left a log of " << biggestLog;
  store.reset();
  auto reopened = OpenStore();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetInt("BEST"), kFrames);
  EXPECT_EQ(reopened->GetString("NAME"), "frame " + std::to_string(kFrames));
}

// A frame whose commit takes a while (a long text), so that it is still on
// the worker when the frame's caller goes on.
void SlowFrame(PreferenceStore& store, int best) {
  store.BeginBatch();
  store.SetInt("BEST", best);
  store.SetString("LOG", std::string(static_cast<std::size_t>(200000 + best), 'b'));
  store.EndBatch();
}

// Killed right after its frame ended: that frame's writes are in the file.
TEST_F(PreferenceStoreTest, AFramesWritesAreInTheFileOnceTheFrameHasEnded) {
  struct Case {
    const char* name;
    bool endedByNextBatch;  // a loop that never calls WaitForCommit
  };
  const Case cases[] = {{"the frame's end", false}, {"the next frame's start", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_.path() + "/ended-" + std::to_string(c.endedByNextBatch) + ".db";
    const int status = faults::ExitCodeInAChild([&] {
      auto store = PreferenceStore::Open(path, nullptr);
      if (!store) return 2;
      for (int frame = 1; frame <= 5; ++frame) {
        SlowFrame(*store, frame);
        if (frame == 5 && c.endedByNextBatch) store->BeginBatch();
        if (frame == 5 && !c.endedByNextBatch) store->WaitForCommit();
      }
      raise(SIGKILL);
      return 3;
    });
    ASSERT_EQ(status, -1) << "the child was not killed";
    EXPECT_EQ(PlainSqliteValue(path, "BEST"), "5");
  }
}

// A frame's commit that fails on the worker is said once, kept pending, and
// stored by a later frame once there is room; play reads the new values all along.
int FillUpInFramesThenRecover(const std::string& path, const std::string& notices) {
  if (!freopen(notices.c_str(), "w", stderr)) return 2;
  auto store = PreferenceStore::Open(path, nullptr);
  if (!store) return 3;
  SlowFrame(*store, 1);
  store->WaitForCommit();
  faults::FullDisk disk(static_cast<rlim_t>(fs::file_size(path + "-wal")));
  int frame = 2;
  for (; frame < 50 && !store->SavingFails(); ++frame) {
    SlowFrame(*store, frame);
    store->WaitForCommit();
  }
  if (!store->SavingFails()) return 4;
  const int shown = frame;
  SlowFrame(*store, shown);
  store->WaitForCommit();
  if (store->GetInt("BEST") != shown || store->PendingWrites() != 2) return 5;
  disk.Lift();
  store->BeginBatch();
  store->SetInt("COINS", 7);
  store->EndBatch();
  store->WaitForCommit();
  if (store->SavingFails() || store->PendingWrites() != 0) return 6;
  fflush(stderr);
  raise(SIGKILL);
  return 7;
}

TEST_F(PreferenceStoreTest, AFailedFrameCommitIsSaidAndStoredByALaterFrame) {
  const std::string notices = folder_.path() + "/notices.txt";
  ASSERT_EQ(faults::ExitCodeInAChild([&] { return FillUpInFramesThenRecover(path_, notices); }), -1)
      << "the child ended on its own: see FillUpInFramesThenRecover";
  const std::string said = ReadFile(notices);
  EXPECT_NE(said.find("Could not save progress"), std::string::npos) << said;
  EXPECT_EQ(said.find("Could not save progress"), said.rfind("Could not save progress")) << "said once: " << said;
  EXPECT_NE(said.find("saved to '" + path_ + "' again"), std::string::npos) << said;
  const std::string best = PlainSqliteValue(path_, "BEST");
  EXPECT_EQ(PlainSqliteValue(path_, "COINS"), "7");
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(std::to_string(store->GetInt("BEST")), best);
  EXPECT_GE(store->GetInt("BEST"), 3) << "the frames after the disk filled were stored";
  EXPECT_EQ(store->GetString("LOG").size(), 200000u + static_cast<std::size_t>(store->GetInt("BEST")));
}

// Whatever the game does while a frame's commit is on the worker, nothing
// written is lost and no older value lands over a newer one.
TEST_F(PreferenceStoreTest, WritesMadeWhileAFrameCommitsAreKeptInOrder) {
  struct Case {
    const char* name;
    void (*during)(PreferenceStore& store);
    int best;      // BEST once stored
    bool hasCoins;  // COINS stored
  };
  const Case cases[] = {
      {"the same key, outside a batch", [](PreferenceStore& s) { s.SetInt("BEST", 2); }, 2, false},
      {"another key, outside a batch", [](PreferenceStore& s) { s.SetInt("COINS", 9); }, 1, true},
      {"the key deleted, then set again",
       [](PreferenceStore& s) {
         s.DeleteKey("BEST");
         s.SetInt("BEST", 3);
       },
       3, false},
      {"the next frame's batch",
       [](PreferenceStore& s) {
         s.BeginBatch();
         s.SetInt("BEST", 4);
         s.SetInt("COINS", 9);
         s.EndBatch();
       },
       4, true},
      {"a read of a key not held", [](PreferenceStore& s) { s.SetInt("COINS", s.GetInt("UNSEEN") + 9); }, 1, true},
      {"a flush", [](PreferenceStore& s) { s.Flush(); }, 1, false},
      {"a checkpoint", [](PreferenceStore& s) { s.Checkpoint(); }, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_.path());
    fs::create_directories(folder_.path());
    {
      auto store = OpenStore();
      ASSERT_NE(store, nullptr);
      SlowFrame(*store, 1);
      c.during(*store);
      EXPECT_EQ(store->GetInt("BEST"), c.best) << "read from memory";
      store->WaitForCommit();
      EXPECT_FALSE(store->SavingFails());
      store->SetInt("LATER", 1);  // the row ids learned meanwhile still hold
    }
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("BEST"), c.best);
    EXPECT_EQ(store->HasKey("COINS"), c.hasCoins);
    EXPECT_EQ(store->GetInt("LATER"), 1);
    EXPECT_EQ(store->GetString("LOG").size(), 200001u);
  }
}

TEST_F(PreferenceStoreTest, FolderThatCannotBeCreatedIsNamedInTheError) {
  // Root may write anywhere, but nothing can create a folder under a file.
  const std::string blocker = folder_.path() + "/blocker";
  WriteFile(blocker, "a regular file");
  const std::string dir = blocker + "/sub";
  std::string error;
  EXPECT_FALSE(PreferenceStore::EnsureWritableDir(dir, &error));
  EXPECT_NE(error.find(dir), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;

  error.clear();
  EXPECT_EQ(PreferenceStore::Open(dir + "/prefs.db", &error), nullptr);
  EXPECT_NE(error.find(dir), std::string::npos) << error;
  EXPECT_EQ(PreferenceStore::Open(dir + "/prefs.db", nullptr), nullptr);
}

// A path that cannot be opened is an error, not corruption: nothing is moved.
TEST_F(PreferenceStoreTest, PathThatIsAFolderIsAnErrorNotCorruption) {
  const std::string dir = folder_.path() + "/actually-a-folder";
  fs::create_directories(dir);
  std::string error;
  EXPECT_EQ(PreferenceStore::Open(dir, &error), nullptr);
  EXPECT_NE(error.find(dir), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1);
}

TEST_F(PreferenceStoreTest, EnsureWritableDirCreatesParentsAndLeavesNoProbe) {
  const std::string dir = folder_.path() + "/a/b/c";
  std::string error;
  ASSERT_TRUE(PreferenceStore::EnsureWritableDir(dir, &error)) << error;
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_TRUE(PreferenceStore::EnsureWritableDir(dir, &error)) << "an existing folder is fine";
}

}  // namespace
}  // namespace nf
