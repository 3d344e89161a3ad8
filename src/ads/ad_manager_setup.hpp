// The main scene's ad orchestration as the scene editor holds it: the banner,
// the interstitial schedule and the networks asked for rewarded videos.
#pragma once

namespace nf {

class AdManager;
class SceneObject;

// Puts the AdManager on a child of the registry's object, in the same scene
// build that adds the ServiceRegistry: it then survives loads with the
// registry, and a reloaded scene's copy goes with the registry's copy.
AdManager& AddAdManager(SceneObject& registryObject);

}  // namespace nf
