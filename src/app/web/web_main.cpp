// The page's entry: one run of the game, driven by the browser's animation
// frames, with the store copied to IndexedDB after its commits.
#include <emscripten.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/options.hpp"
#include "app/web/page_calls.hpp"
#include "app/web/store_sync.hpp"

namespace nf {
namespace {

struct Page {
  explicit Page(const Options& options) : session(options, nullptr) {}
  AppSession session;
  StoreSync sync;
  bool textEntry = false;
};

// SDL's browser driver turns text input on and off but shows no keyboard on
// a phone; the page's hidden text field does, while it has the focus.
void FollowTextEntry(Page& page) {
  const bool active = SDL_IsTextInputActive() == SDL_TRUE;
  if (active == page.textEntry) return;
  page.textEntry = active;
  numfall_page_text_entry(active ? 1 : 0);
}

void RunFrame(void* arg) {
  Page& page = *static_cast<Page*>(arg);
  if (!page.session.Frame()) {
    emscripten_cancel_main_loop();
    page.session.Finish();
    numfall_page_sync_store();
    numfall_page_notice("The game has ended; reload the page to play again.");
    return;
  }
  FollowTextEntry(page);
  if (PreferenceStore* prefs = page.session.Prefs();
      prefs && page.sync.Due(prefs->Commits().commits, numfall_page_now_ms())) {
    numfall_page_sync_store();
  }
}

Page* thePage = nullptr;

}  // namespace

AppSession* WebSession() { return thePage ? &thePage->session : nullptr; }

}  // namespace nf

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const nf::ParseResult parsed = nf::ParseOptions(args);
  if (!parsed.error.empty()) {
    const std::string line = "numfall: " + parsed.error;
    numfall_page_notice(line.c_str());
    return 2;
  }
  // Lives as long as the page: the browser calls its frames after main returns.
  nf::Options options = parsed.options;
  // The browser paces the frames by its own refresh; a wait of ours would spin.
  options.vsync = false;
  nf::thePage = new nf::Page(options);
  nf::thePage->session.KeepRunningOnBack();
  if (!nf::thePage->session.Start()) {
    numfall_page_notice("The game could not start; the browser's console says why.");
    return nf::thePage->session.Finish();
  }
  emscripten_set_main_loop_arg(nf::RunFrame, nf::thePage, 0, 0);
  return 0;
}
