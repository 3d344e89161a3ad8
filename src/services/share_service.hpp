// ShareService: captures the drawn screen into the screenshot file and hands
// the screenshot and a message about the game to the platform to share.
#pragma once
#include <functional>
#include <string>

#include "platform/sequence.hpp"

namespace nf {

class World;

// One share, as handed to the platform.
struct ShareRequest {
  std::string subject;
  std::string message;  // the share text, a blank, the store page address
  std::string fileUrl;  // file:// address of the screenshot
};

class ShareService {
 public:
  struct Settings {
    // A placeholder on a reserved domain: set the store page of the release here.
    std::string AppUrl = "https://numfall.example/app";
    std::string subject = "Numfall";
    std::string text = "Can you beat my score in Numfall?";
    // Where the screenshot goes; created when first needed. Empty: the
    // "cache" folder beside the preference store, so that two games on two
    // data folders never show each other's lost moment.
    std::string cacheFolder;
  };

  // The cache folder that belongs with the store at `storePath`.
  static std::string CacheFolderBeside(const std::string& storePath);

  ShareService(World& world, const Settings& initial);

  // A sequence for the caller to start on its own component. It asks for the
  // frame to be drawn, waits for the end of the frame and writes the drawn
  // screen as PNG to ScreenshotPath(), replacing any earlier file. It holds
  // this service across the wait, which the registry keeps alive for the run.
  Sequence CaptureScreenshot();
  std::string ScreenshotPath() const;

  // Shares the screenshot with the settings' subject and text.
  void Share();
  const ShareRequest& LastShare() const { return lastShare_; }

  // The desktop has no share sheet: the message goes to the clipboard and the
  // screenshot opens in the system's viewer. Tests replace it.
  static void DesktopHandOver(const ShareRequest& request);
  std::function<void(const ShareRequest&)> handOver = DesktopHandOver;

  Settings settings;

 private:
  bool WriteScreenshot();

  World& world_;
  ShareRequest lastShare_;
};

}  // namespace nf
