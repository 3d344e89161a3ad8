// The protocol library: the name rules, request checks and the reply encoding that
// the game decodes, each as a table of the inputs that matter.
#include <gtest/gtest.h>

#include "protocol/endpoints.hpp"
#include "protocol/messages.hpp"
#include "protocol/player_name.hpp"

namespace nf::lb {
namespace {

TEST(PlayerName, TrimsAndKeepsToLettersDigitsAndSingleSeparators) {
  struct Case {
    std::string raw;
    std::optional<std::string> clean;
  };
  // White space is trimmed at the ends, line breaks included, but the tab inside "tab\there"
  // refuses the whole name. The row with the zero byte gives its length of 5; as a plain literal
  // it would end at that byte and pass as "nul".
  const Case cases[] = {
      {"Ann", "Ann"},
      {"  Ann \t\r\n", "Ann"},
      {"Ann Lee", "Ann Lee"},  // inner spaces stay
      {"ann.lee-9_x", "ann.lee-9_x"},
      {"abcdefghijklmnop", "abcdefghijklmnop"},
      {"  abcdefghijklmnop  ", "abcdefghijklmnop"},  // 16 after trimming
      {"abcdefghijklmnopq", std::nullopt},           // 17
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"tab\there", std::nullopt},
      {std::string("nul\0x", 5), std::nullopt},
      {"caf\xc3\xa9", std::nullopt},  // UTF-8 letters look like others; ASCII only
      {"del\x7f", std::nullopt},
      {"<svg/onload=a()>", std::nullopt},  // shown on every player's board
      {"../../etc/pw", std::nullopt},
      {"..", std::nullopt},
      {"-Ann", std::nullopt},  // a separator only between letters or digits
      {"Ann_", std::nullopt},
      {"Ann  Lee", std::nullopt},
      {"Ann-.Lee", std::nullopt},
      {"a'b", std::nullopt},
      {"~!@#$%^&*()_+{}", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanName(c.raw), c.clean) << "raw: \"" << c.raw << "\"";
  }
}

TEST(PlayerName, LookAlikeNamesShareAKey) {
  // I, l and 1 fold to one character whatever their case, 0 folds to the letter o, and space,
  // underscore, dot and dash count as one separator. "AnI", "Anl" and "An1" therefore all block
  // each other.
  const std::pair<const char*, const char*> same[] = {
      {"ann", "ANN"}, {"AnI", "Anl"}, {"Anl", "An1"}, {"Ani", "AnI"}, {"B0b", "BOB"},
      {"ann lee", "Ann_Lee"}, {"ann.lee", "ann-lee"},
  };
  for (const auto& [a, b] : same) EXPECT_EQ(NameKey(a), NameKey(b)) << a << " / " << b;
  // A separator is folded but not dropped, so "ann lee" and "annlee" remain two players.
  const std::pair<const char*, const char*> different[] = {{"ann", "anna"}, {"bob", "bab"}, {"ann lee", "annlee"}};
  for (const auto& [a, b] : different) EXPECT_NE(NameKey(a), NameKey(b)) << a << " / " << b;
}

TEST(Messages, SubmitRequestRefusesEveryScoreThatIsNotAWholeNumberInRange) {
  struct Case {
    const char* score;
    std::optional<std::int64_t> value;
    ErrorCode error;
  };
  // The {} in the accepted rows is only a filler and is not compared. 9007199254740991 is the
  // highest score, and 18446744073709551615 is the largest unsigned 64-bit value, which would turn
  // into -1 if it were simply cast to a signed one. 12.0 and 1e3 are whole in value but are
  // refused for how they are written.
  const Case cases[] = {
      {"0", 0, {}},
      {"1234", 1234, {}},
      {"9007199254740991", 9007199254740991, {}},
      {"9007199254740992", std::nullopt, ErrorCode::kInvalidScore},
      {"18446744073709551615", std::nullopt, ErrorCode::kInvalidScore},
      {"-1", std::nullopt, ErrorCode::kInvalidScore},
      {"12.0", std::nullopt, ErrorCode::kInvalidScore},
      {"1e3", std::nullopt, ErrorCode::kInvalidScore},
      {"\"12\"", std::nullopt, ErrorCode::kInvalidScore},
      {"true", std::nullopt, ErrorCode::kInvalidScore},
      {"null", std::nullopt, ErrorCode::kInvalidScore},
  };
  for (const Case& c : cases) {
    // The name has a space on either side, so the accepted rows also show that parsing returns the
    // cleaned name.
    const std::string body = std::string(R"({"name":" Ann ","token":"t","score":)") + c.score + "}";
    auto parsed = ParseSubmitRequest(body);
    // Has to stop the test on a mismatch, because the next lines read through parsed.value.
    ASSERT_EQ(parsed.value.has_value(), c.value.has_value()) << c.score;
    if (c.value) {
      EXPECT_EQ(parsed.value->score, *c.value);
      EXPECT_EQ(parsed.value->name, "Ann");
    } else {
      EXPECT_EQ(parsed.error.code, c.error) << c.score;
    }
  }
}

TEST(Messages, RequestsWithTheWrongShapeGetTheRightError) {
  struct Case {
    const char* body;
    ErrorCode error;
  };
  // The checks run in a fixed order: text that is not one JSON object is malformed, even when it
  // is valid JSON such as [] or "Ann"; then a field that is absent or of the wrong type is
  // missing; only then is the name judged by its rules.
  const Case registers[] = {
      {"", ErrorCode::kMalformedJson},      {"{", ErrorCode::kMalformedJson},
      {"[]", ErrorCode::kMalformedJson},    {"\"Ann\"", ErrorCode::kMalformedJson},
      {"{} {}", ErrorCode::kMalformedJson}, {"{}", ErrorCode::kMissingField},
      {R"({"name":5})", ErrorCode::kMissingField}, {R"({"name":"  "})", ErrorCode::kInvalidName},
  };
  for (const Case& c : registers) {
    auto parsed = ParseRegisterRequest(c.body);
    EXPECT_FALSE(parsed) << c.body;
    EXPECT_EQ(parsed.error.code, c.error) << c.body;
    // The wire text has to be filled in as well as the code, since it is what ends up in the
    // reply.
    EXPECT_EQ(parsed.error.wire, InfoOf(c.error).wire);
  }
  // A token of the wrong type counts as missing, but "t" passes, as its length is not judged at
  // this stage.
  const Case submits[] = {
      {R"({"name":"Ann","score":1})", ErrorCode::kMissingField},
      {R"({"name":"Ann","token":"t"})", ErrorCode::kMissingField},
      {R"({"name":"Ann","token":7,"score":1})", ErrorCode::kMissingField},
      {R"({"name":"","token":"t","score":1})", ErrorCode::kInvalidName},
  };
  for (const Case& c : submits) {
    EXPECT_EQ(ParseSubmitRequest(c.body).error.code, c.error) << c.body;
  }
}

TEST(Messages, TopLimitIsAWholeNumberFromOneToAHundred) {
  // No parameter gives the default, while an empty one, in the list below, is an error.
  EXPECT_EQ(*ParseTopLimit(std::nullopt).value, kDefaultTopLimit);
  EXPECT_EQ(*ParseTopLimit("1").value, 1);
  EXPECT_EQ(*ParseTopLimit("100").value, 100);
  // The whole text must be the number, so "5x" and " 5" fail. 99999999999 does not fit in 32 bits
  // and must be refused, not wrapped into range.
  for (const char* bad : {"0", "101", "-1", "", "5x", " 5", "1.0", "99999999999"}) {
    EXPECT_EQ(ParseTopLimit(bad).error.code, ErrorCode::kInvalidLimit) << bad;
  }
}

// The game decodes what the server encodes; a field renamed on one side only would
// show here.
TEST(Messages, RepliesSurviveTheTripThroughJson) {
  const TopReply top{{{1, "Ann", 900}, {2, "bob", 800}, {2, "Cy", 800}}};
  auto topBack = ParseTopReply(ToJson(top));
  ASSERT_TRUE(topBack);
  ASSERT_EQ(topBack.value->entries.size(), 3u);
  EXPECT_EQ(topBack.value->entries[2].name, "Cy");
  EXPECT_EQ(topBack.value->entries[2].rank, 2);
  EXPECT_EQ(topBack.value->entries[0].best, 900);

  // Empty fields must come back empty: a 0 here would show a player who never played as having a
  // best of 0.
  auto unranked = ParseRankReply(ToJson(RankReply{"Ann", std::nullopt, std::nullopt}));
  ASSERT_TRUE(unranked);
  EXPECT_FALSE(unranked.value->rank.has_value());
  EXPECT_FALSE(unranked.value->best.has_value());
  auto ranked = ParseRankReply(ToJson(RankReply{"Ann", 3, kMaxScore}));
  ASSERT_TRUE(ranked);
  EXPECT_EQ(*ranked.value->best, kMaxScore);

  auto submit = ParseSubmitReply(ToJson(SubmitReply{"Ann", 50, 4, true}));
  ASSERT_TRUE(submit);
  EXPECT_TRUE(submit.value->improved);
  EXPECT_EQ(submit.value->rank, 4);

  auto error = ParseErrorReply(409, ToJson(MakeError(ErrorCode::kNameTaken)));
  EXPECT_EQ(error.code, ErrorCode::kNameTaken);
  // A body that is not JSON, such as a gateway's own error page, gives kUnknown, and with an empty
  // body the message still names the status.
  EXPECT_EQ(ParseErrorReply(502, "<html>bad gateway</html>").code, ErrorCode::kUnknown);
  EXPECT_NE(ParseErrorReply(502, "").message.find("502"), std::string::npos);
}

TEST(Endpoints, RankTargetEncodesEverythingButUnreservedCharacters) {
  // A space becomes %20, and a plus in the name becomes %2B, because a bare plus in a query is
  // often read as a space.
  EXPECT_EQ(RankTarget("A b&c+%/?#"), "/v1/rank?name=A%20b%26c%2B%25%2F%3F%23");
  // A limit that is too high is lowered to 100 here, so it does not reach the server as an invalid
  // one.
  EXPECT_EQ(TopTarget(500), "/v1/top?limit=100");
}

}  // namespace
}  // namespace nf::lb
