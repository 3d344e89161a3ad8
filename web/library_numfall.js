// The page's side of the calls the game makes (src/app/web/page_calls.hpp).
// The page itself (web/page/numfall-page.js) sets up Module.numfallPage.
mergeInto(LibraryManager.library, {
  numfall_page_sync_store: function () {
    Module.numfallPage.syncStore();
  },
  numfall_page_text_entry: function (active) {
    Module.numfallPage.textEntry(active !== 0);
  },
  numfall_page_notice: function (line) {
    Module.numfallPage.notice(UTF8ToString(line));
  },
  numfall_page_now_ms: function () {
    return performance.now();
  },
});
