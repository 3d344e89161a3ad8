// Which advertisement network serves a rewarded video, an interstitial or the
// banner. The values are fixed: scene configurations store them as numbers.
#pragma once

namespace nf {

enum class RewardedAdType { NETWORK_A = 0, NETWORK_B = 1 };
enum class InterstitialAdType { NETWORK_A = 0, NETWORK_B = 1 };
// Not in the order of the other two: NONE comes first, then network B.
enum class BannerAdType { NONE = 0, NETWORK_B = 1, NETWORK_A = 2 };

}  // namespace nf
