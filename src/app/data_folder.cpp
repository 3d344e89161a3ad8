// The run's data folder: chosen, made writable, and a temporary one removed
// at the end of the run.
#include "app/data_folder.hpp"

#include <SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "app/options.hpp"
#include "platform/preference_store.hpp"

namespace nf {
namespace {

// Settles on one folder per run, checks that it can be written, and ties a temporary one to the
// lifetime of the object holding it. For tries an explicit path first, then a fresh folder for
// unattended runs, then the player's own. The temporary flag moves along with the path, so a
// single object at a time has the duty to delete.
std::string PlayersFolder() {
  char* path = SDL_GetPrefPath("Numfall", "numfall");
  if (!path) return "numfall-data";
  std::string dir = path;
  SDL_free(path);
  return dir;
}

std::optional<std::string> MakeTemporaryFolder(std::string* error) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "numfall-run-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkdtemp fills in the X's in place and expects a C string, hence a writable copy with its own
  // terminator.
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    *error = "could not make a temporary data folder in " + base.string() + " (use --data-dir DIR)";
    return std::nullopt;
  }
  return std::string(name.data());
}

}  // namespace

std::optional<DataFolder> DataFolder::For(const Options& options, std::string* error) {
  const bool unattended = options.headless || options.autoplay;
  std::optional<DataFolder> folder;
  if (!options.dataDir.empty()) {
    folder.emplace(DataFolder(options.dataDir, false));
  } else if (unattended) {
    std::optional<std::string> made = MakeTemporaryFolder(error);
    if (!made) return std::nullopt;
    folder.emplace(DataFolder(*made, true));
  } else {
    folder.emplace(DataFolder(PlayersFolder(), false));
  }
  // On failure the local folder is destroyed on return, which also removes a temporary one just
  // made.
  if (!PreferenceStore::EnsureWritableDir(folder->Path(), error)) return std::nullopt;
  return folder;
}

// Clearing the source's flag matters already in For: the object handed to emplace dies at once and
// would otherwise delete the new folder.
DataFolder::DataFolder(DataFolder&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::exchange(other.temporary_, false)) {}

DataFolder& DataFolder::operator=(DataFolder&& other) noexcept {
  if (this == &other) return *this;
  // Must run before path_ is overwritten, or the old folder's name is lost and it stays on disk.
  RemoveIfTemporary();
  path_ = std::move(other.path_);
  temporary_ = std::exchange(other.temporary_, false);
  return *this;
}

DataFolder::~DataFolder() { RemoveIfTemporary(); }

void DataFolder::RemoveIfTemporary() {
  if (!temporary_) return;
  temporary_ = false;
  // With an error code a failed removal is ignored instead of thrown, as this also runs from the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace nf
