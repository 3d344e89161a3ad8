// Reading X-Forwarded-For from trusted proxies only.
#include "service/client_address.hpp"

#include <algorithm>
#include <arpa/inet.h>

namespace nf::lb {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsAddress(std::string_view text) {
  const std::string copy(text);
  unsigned char buf[sizeof(in6_addr)];
  return inet_pton(AF_INET, copy.c_str(), buf) == 1 || inet_pton(AF_INET6, copy.c_str(), buf) == 1;
}

}  // namespace

bool IsTrusted(std::string_view address, const std::vector<std::string>& trustedProxies) {
  return std::find(trustedProxies.begin(), trustedProxies.end(), address) != trustedProxies.end();
}

std::string ClientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
  if (!IsTrusted(peer, trustedProxies)) return peer;
  std::string client = peer;
  while (!forwardedFor.empty()) {
    const auto comma = forwardedFor.rfind(',');
    const std::string_view hop = Trim(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    forwardedFor = comma == std::string_view::npos ? std::string_view{} : forwardedFor.substr(0, comma);
    // A hop that is not an address is garbage from a proxy we cannot vouch for:
    // the last trusted hop stands as the client.
    if (!IsAddress(hop)) break;
    client = std::string(hop);
    if (!IsTrusted(hop, trustedProxies)) break;
  }
  return client;
}

}  // namespace nf::lb
