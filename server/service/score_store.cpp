// Ranks shared by both stores, so that they number the board the same way.
#include "service/score_store.hpp"

namespace nf::lb {

void AssignRanks(std::vector<BoardEntry>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool tied = i > 0 && rows[i].best == rows[i - 1].best;
    rows[i].rank = tied ? rows[i - 1].rank : static_cast<std::int64_t>(i) + 1;
  }
}

}  // namespace nf::lb
