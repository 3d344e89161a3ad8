// Where a run keeps its store and its screenshot: the folder given on the
// command line, the player's own folder for a played game, or a fresh
// temporary folder for runs that nobody plays.
#pragma once
#include <optional>
#include <string>
#include <utility>

namespace nf {

struct Options;

class DataFolder {
 public:
  // Headless runs and the built-in player get a temporary folder of their
  // own unless --data-dir names one: a bot's games must never change a
  // player's coins and best. Null with `error` set when no folder can be had.
  static std::optional<DataFolder> For(const Options& options, std::string* error);

  DataFolder(DataFolder&& other) noexcept;
  DataFolder& operator=(DataFolder&& other) noexcept;
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  // A temporary folder goes with the run.
  ~DataFolder();

  const std::string& Path() const { return path_; }
  bool Temporary() const { return temporary_; }

 private:
  DataFolder(std::string path, bool temporary) : path_(std::move(path)), temporary_(temporary) {}
  void RemoveIfTemporary();

  std::string path_;
  bool temporary_ = false;
};

}  // namespace nf
