// What the game asks of its page (web/library_numfall.js): the store's sync to
// IndexedDB, the hidden text field that brings up a phone's keyboard, and the
// one-line notices the page shows above the game.
#pragma once

extern "C" {
// Copies the game's files to IndexedDB unless a copy is under way; a write
// made meanwhile is copied by the next call.
void numfall_page_sync_store();
void numfall_page_text_entry(int active);
void numfall_page_notice(const char* line);
double numfall_page_now_ms();
}
