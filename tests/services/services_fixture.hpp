// A headless world with a preference store in a fresh temporary folder for the
// services' tests; the store can be closed and reopened as a restarted app would.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/preference_store.hpp"
#include "services/service_registry.hpp"
#include "world_fixture.hpp"

namespace nf::testing {

class ServicesFixture : public WorldFixture {
 protected:
  std::string folder;
  std::unique_ptr<PreferenceStore> prefs;

  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "/services-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "mkdtemp failed";
    folder = pattern;
    ServiceRegistry::ResetStatics();
    OpenPrefs();
  }

  void TearDown() override {
    WorldFixture::TearDown();
    ServiceRegistry::ResetStatics();
    prefs.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // Closes the store and opens it again from disk. Services made on the old
  // store must be gone before this.
  void ReopenPrefs() {
    world->SetPrefs(nullptr);
    prefs.reset();
    OpenPrefs();
  }

 private:
  void OpenPrefs() {
    std::string error;
    prefs = PreferenceStore::Open(folder + "/prefs.db", &error);
    ASSERT_NE(prefs, nullptr) << error;
    world->SetPrefs(prefs.get());
  }
};

}  // namespace nf::testing
