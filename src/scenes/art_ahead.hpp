// The main scene's art painted on a worker thread while the main thread opens
// the backend and the store and builds the scene, which asks for the same art.
#pragma once
#include <future>

namespace nf {

// Every piece is painted once per process behind a function-local static, so
// whichever thread asks first paints it and the other waits for it or takes
// it: the scene gets the same sprites either way. The worker starts from the
// art the scene asks for last, the main thread from the first. Without
// threads (a browser page) it does nothing and the scene paints it all.
// The returned future ends with the worker; it waits for it when destroyed.
std::future<void> PaintArtAhead();

}  // namespace nf
