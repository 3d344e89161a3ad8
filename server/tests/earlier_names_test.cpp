// Players who joined before look-alike names were folded are stored under the
// key their name had then (its lower case): they keep playing under it, and
// their names stay taken.
#include <gtest/gtest.h>

#include <string>

#include "protocol/messages.hpp"
#include "protocol/player_name.hpp"
#include "service/routes.hpp"
#include "service/sqlite_store.hpp"
#include "service/token_hash.hpp"
#include "support/child_process.hpp"

namespace nf::lb {
namespace {

constexpr char kToken[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

class EarlierNames : public ::testing::Test {
 protected:
  EarlierNames() : store_(dir_.Path() + "/board.sqlite3") {}

  // As a server of the time registered the name.
  void JoinedEarlier(const std::string& name) {
    ASSERT_TRUE(store_.Register(EarlierNameKey(name), name, HashToken(kToken)));
  }
  HttpReply Submit(const std::string& name, std::int64_t score) {
    return HandleSubmit(store_, ToJson(SubmitRequest{name, kToken, score}));
  }
  HttpReply Register(const std::string& name) { return HandleRegister(store_, ToJson(RegisterRequest{name})); }

  testing::TempDir dir_;
  SqliteStore store_;
};

TEST_F(EarlierNames, APlayerStoredUnderTheEarlierKeyScoresRanksAndKeepsTheName) {
  // Each name's key changed with the folding; "Ann" is one whose key did not.
  for (const std::string name : {"Bob1", "Lio0", "ann_2", "Ann"}) {
    SCOPED_TRACE(name);
    JoinedEarlier(name);
    const HttpReply submitted = Submit(name, 120);
    EXPECT_EQ(submitted.status, 200) << submitted.body;
    EXPECT_NE(submitted.body.find("\"best\":120"), std::string::npos) << submitted.body;
    const HttpReply ranked = HandleRank(store_, name);
    EXPECT_EQ(ranked.status, 200) << ranked.body;
    EXPECT_EQ(Register(name).status, 409) << "the name is still taken";
  }
  EXPECT_EQ(Submit("Bob1", 10).status, 200) << "a lower score is acknowledged and changes nothing";
  EXPECT_NE(HandleRank(store_, "Bob1").body.find("\"best\":120"), std::string::npos);
}

TEST_F(EarlierNames, ANameThatNobodyHoldsUnderEitherKeyIsNotFound) {
  JoinedEarlier("Bob1");
  EXPECT_EQ(HandleRank(store_, "Kim1").status, 404);
  EXPECT_EQ(Submit("Kim1", 5).status, Submit("Nobody", 5).status);
}

}  // namespace
}  // namespace nf::lb
