#include "scenes/field_contacts.hpp"

#include <cstdint>

namespace nf {
namespace {

constexpr std::uint8_t kBall = 1 << 1, kBullet = 1 << 2, kWeapon = 1 << 3, kItem = 1 << 4, kShip = 1 << 5;

struct TagContacts {
  std::string_view tag;
  ContactFilter filter;
};

// Each side of a pair lists the other, as the handlers of both act on it.
constexpr TagContacts kFieldContacts[] = {
    {"Ball", {kBall, kBullet | kWeapon}},
    {"Bullet", {kBullet, kBall}},
    {"Destroy", {kWeapon, kBall}},
    {"Item", {kItem, kShip}},
    {"Player", {kShip, kItem}},
};

}  // namespace

ContactFilter FieldContacts(std::string_view tag) {
  for (const TagContacts& entry : kFieldContacts) {
    if (entry.tag == tag) return entry.filter;
  }
  return {};
}

}  // namespace nf
