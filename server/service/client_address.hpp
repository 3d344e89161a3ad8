// Who sent a request: the connection's peer, or, when that peer is one of the
// operator's trusted proxies, the address it names in X-Forwarded-For.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nf::lb {

// `forwardedFor` is every X-Forwarded-For line joined by commas, oldest hop first.
// Walking from the newest hop, the first address that is not a trusted proxy is the
// client; anything a client wrote further left is its own claim and is ignored. A
// peer that is not trusted is the client whatever its header says.
std::string ClientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies);

bool IsTrusted(std::string_view address, const std::vector<std::string>& trustedProxies);

}  // namespace nf::lb
