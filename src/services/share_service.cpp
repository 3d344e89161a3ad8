// Screenshot capture at the end of the frame, and the desktop's share hand-over.
#include "services/share_service.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/file_io.hpp"
#include "platform/texture.hpp"
#include "platform/url_opener.hpp"
#include "platform/world.hpp"

namespace nf {
namespace {

constexpr const char* kScreenshotName = "Screenshot.png";

// ASCII only: the locale must not decide what gets encoded.
bool IsUnreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// Percent-encodes everything but unreserved characters and '/', since the URL
// opener refuses addresses with blanks or control characters.
std::string FileUrl(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  const std::string full = ec ? path : absolute.string();
  std::string url = "file://";
  for (const char c : full) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(c) || c == '/') {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0xf];
    }
  }
  return url;
}

}  // namespace

std::string ShareService::CacheFolderBeside(const std::string& storePath) {
  return (std::filesystem::path(storePath).parent_path() / "cache").string();
}

// One game holds a data folder at a time (its store's lock), so a temporary
// screenshot found here now was left by a run that was killed half way.
ShareService::ShareService(World& world, const Settings& initial) : settings(initial), world_(world) {
  RemoveStaleTemporaries(ScreenshotPath());
}

std::string ShareService::ScreenshotPath() const { return settings.cacheFolder + "/" + kScreenshotName; }

Sequence ShareService::CaptureScreenshot() {
  // Headless worlds draw only when asked; a window draws anyway.
  world_.RequestDraw();
  co_await EndOfFrame();
  if (!WriteScreenshot()) {
    std::fprintf(stderr, "numfall: could not save the screenshot to %s\n", ScreenshotPath().c_str());
  }
}

bool ShareService::WriteScreenshot() {
  Texture2D shot(world_.screen.width, world_.screen.height);
  if (!world_.ReadScreen(shot)) return false;
  const std::vector<uint8_t> png = shot.EncodePng();
  if (png.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(settings.cacheFolder, ec);
  return WriteAllBytes(ScreenshotPath(), png);
}

void ShareService::Share() {
  lastShare_.subject = settings.subject;
  lastShare_.message = settings.text + " " + settings.AppUrl;
  lastShare_.fileUrl = FileUrl(ScreenshotPath());
  if (handOver) handOver(lastShare_);
}

void ShareService::DesktopHandOver(const ShareRequest& request) {
  // Without a video subsystem (headless) SDL has no clipboard; sharing then
  // just opens the file, which is all a desktop can do anyway.
  SDL_SetClipboardText(request.message.c_str());
  if (!OpenUrl(request.fileUrl)) {
    std::fprintf(stderr, "numfall: could not open the screenshot %s\n", request.fileUrl.c_str());
  }
}

}  // namespace nf
