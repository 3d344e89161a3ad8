// Who meets whom on the play field, by tag.
#pragma once
#include <string_view>

#include "platform/collider.hpp"

namespace nf {

// Only pairs where one side acts on the other report contacts: a ball is hit
// by bullets and by the weapons ("Destroy"), the ship picks up items. Balls,
// bullets and items pass through their own kind and through each other
// otherwise, which keeps a crowded field's contact work to what plays. A tag
// not on the field meets everything.
ContactFilter FieldContacts(std::string_view tag);

}  // namespace nf
