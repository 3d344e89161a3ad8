// The share service: the screenshot is taken from the frame drawn at the end
// of the frame, replaces the older file, and a share carries text and address.
#include "services/share_service.hpp"

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.hpp"
#include "platform/headless/offscreen_target.hpp"
#include "platform/scene.hpp"
#include "platform/texture.hpp"
#include "platform/url_opener.hpp"
#include "platform/world.hpp"
#include "services_fixture.hpp"

namespace nf {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Draws the whole screen in one colour; a read returns what was drawn last.
class PaintTarget : public FrameTarget {
 public:
  // The colour of the next draw. Changing it does not affect what a read returns until DrawFrame
  // has run again.
  Rgba colour{200, 40, 90, 255};
  // Draws and reads in the order they came, which lets a test check both their number and their
  // sequence.
  std::vector<std::string> log;

  void DrawFrame(World&) override {
    log.push_back("draw");
    drawn_ = colour;
  }
  bool ReadPixels(Texture2D& out) override {
    log.push_back("read");
    // Fills the texture at the size it arrives with and does not resize it, so the caller must
    // have made it as large as the screen.
    for (std::size_t i = 0; i < out.Pixels().size(); i += 4) {
      for (std::size_t c = 0; c < 4; ++c) out.Pixels()[i + c] = drawn_[c];
    }
    out.MarkDirty();
    return true;
  }
  // Leaves drawing to explicit requests, so a draw in the log is one that the capture asked for.
  bool DrawsEveryFrame() const override { return false; }

 private:
  // Transparent black until the first draw; a read that came too early would therefore not match
  // the opaque test colour.
  Rgba drawn_{0, 0, 0, 0};
};

// An empty component that serves as the owner of the capture sequences.
class Holder : public Component {};

class Share : public testing::ServicesFixture {
 protected:
  PaintTarget target;
  Holder* holder = nullptr;
  // Optional because the service needs the world, which is not ready until SetUp runs.
  std::optional<ShareService> share;

  void SetUp() override {
    ServicesFixture::SetUp();
    // A small screen with unequal sides, so that swapped width and height would show.
    world->screen = {36, 64};
    LoadScene([this](Scene& s) { holder = &s.CreateObject("holder").AddComponent<Holder>(); });
    ShareService::Settings settings;
    // The capture has to create both missing folder levels itself.
    settings.cacheFolder = folder + "/cache/numfall";  // not there yet
    share.emplace(*world, settings);
    Step();
  }
  void TearDown() override {
    // The service was made on the world, so it goes before the base class takes the world down.
    share.reset();
    ServicesFixture::TearDown();
  }

  // The screenshot file decoded, or a 0 x 0 texture.
  Texture2D ReadScreenshot() const {
    Texture2D shot(0, 0);
    // A missing file skips the decoding and leaves the empty texture, so a test should check the
    // size before trusting a pixel.
    if (auto bytes = ReadAllBytes(share->ScreenshotPath())) shot.LoadImage(*bytes);
    return shot;
  }
};

Rgba PixelAt(const Texture2D& t, int x, int y) {
  // Rows lie one after another with four bytes to a pixel. On the 36 x 64 screen, pixel (35, 63)
  // starts at (63 * 36 + 35) * 4 = 9212, the last four of 9216 bytes. There is no range check, so
  // x and y must lie inside the texture.
  const std::size_t i = (static_cast<std::size_t>(y) * t.Width() + x) * 4;
  return {t.Pixels()[i], t.Pixels()[i + 1], t.Pixels()[i + 2], t.Pixels()[i + 3]};
}

TEST_F(Share, ScreenshotIsTheFrameDrawnAtTheEndOfTheFrameAsAPng) {
  world->SetFrameTarget(&target);
  EXPECT_EQ(share->ScreenshotPath(), folder + "/cache/numfall/Screenshot.png");
  // The sequence must get no further than its wait for the end of the frame; the two checks below
  // run before any Step.
  holder->StartSequence(share->CaptureScreenshot());
  EXPECT_FALSE(std::filesystem::exists(share->ScreenshotPath())) << "nothing is read before the frame is drawn";
  EXPECT_TRUE(target.log.empty());

  Step();
  EXPECT_EQ(target.log, (std::vector<std::string>{"draw", "read"})) << "one requested draw, then the read";
  const Texture2D shot = ReadScreenshot();
  ASSERT_EQ(shot.Width(), 36);
  ASSERT_EQ(shot.Height(), 64);
  EXPECT_EQ(PixelAt(shot, 0, 0), target.colour);
  // The opposite corner from the check above, so an image filled only in part would fail.
  EXPECT_EQ(PixelAt(shot, 35, 63), target.colour);
  Step(3);
  EXPECT_EQ(target.log.size(), 2u) << "a headless world draws only when asked";
}

TEST_F(Share, TheHeadlessRendererFrameLandsInTheFileUnchanged) {
  OffscreenTarget offscreen(*world);
  ASSERT_TRUE(offscreen.Ok()) << offscreen.Error();
  world->SetFrameTarget(&offscreen);
  holder->StartSequence(share->CaptureScreenshot());
  Step();
  // The target is a local of this test, so the world must let go of it before it is destroyed. It
  // also keeps later frames from drawing over the picture.
  world->SetFrameTarget(nullptr);

  Texture2D drawn(0, 0);
  ASSERT_TRUE(offscreen.ReadPixels(drawn));
  const Texture2D shot = ReadScreenshot();
  EXPECT_EQ(shot.Width(), world->screen.width);
  EXPECT_EQ(shot.Height(), world->screen.height);
  // PNG is lossless, so the bytes must agree exactly and no tolerance is needed.
  EXPECT_EQ(shot.Pixels(), drawn.Pixels());
}

TEST_F(Share, ANewScreenshotReplacesTheOlderFile) {
  world->SetFrameTarget(&target);
  std::filesystem::create_directories(share->settings.cacheFolder);
  // These three bytes are no image, so if they stayed in place the decoding would not yield the
  // colour.
  ASSERT_TRUE(WriteAllBytes(share->ScreenshotPath(), {'o', 'l', 'd'}));
  holder->StartSequence(share->CaptureScreenshot());
  Step();
  EXPECT_EQ(PixelAt(ReadScreenshot(), 3, 3), target.colour);

  // The second round replaces a valid screenshot, where a stale file would decode well but show
  // the old colour.
  target.colour = {10, 220, 30, 255};
  holder->StartSequence(share->CaptureScreenshot());
  Step();
  EXPECT_EQ(PixelAt(ReadScreenshot(), 3, 3), (Rgba{10, 220, 30, 255}));
}

TEST_F(Share, WithoutADrawnScreenTheOlderFileStays) {
  std::filesystem::create_directories(share->settings.cacheFolder);
  ASSERT_TRUE(WriteAllBytes(share->ScreenshotPath(), {'o', 'l', 'd'}));
  // No frame target was set, so the capture has no picture to read and must leave the file's bytes
  // as they are.
  holder->StartSequence(share->CaptureScreenshot());
  Step();
  EXPECT_EQ(ReadAllBytes(share->ScreenshotPath()), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

TEST_F(Share, ACaptureEndsWithItsOwner) {
  world->SetFrameTarget(&target);
  holder->StartSequence(share->CaptureScreenshot());
  // Switched off after the start but before the end of the frame, so the sequence is dropped while
  // it waits and writes nothing.
  holder->Object().SetActive(false);
  Step();
  EXPECT_FALSE(std::filesystem::exists(share->ScreenshotPath()));
}

TEST_F(Share, ShareHandsOverTheScreenshotWithTheTextFollowedByTheAddress) {
  std::vector<ShareRequest> handed;
  // Takes the place of the platform's share step and records the request instead.
  share->handOver = [&](const ShareRequest& r) { handed.push_back(r); };
  share->settings.subject = "Numfall";
  share->settings.text = "Beat 120 if you can!";
  share->settings.AppUrl = "https://numfall.example/store";
  // The blank in the folder name must appear as %20 in the file address. No screenshot was taken
  // here, and the request is handed over all the same.
  share->settings.cacheFolder = folder + "/with blank";
  share->Share();

  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].subject, "Numfall");
  EXPECT_EQ(handed[0].message, "Beat 120 if you can! https://numfall.example/store");
  EXPECT_EQ(handed[0].fileUrl, "file://" + std::filesystem::absolute(folder).string() + "/with%20blank/Screenshot.png");
  EXPECT_TRUE(IsOpenableUrl(handed[0].fileUrl)) << "the URL opener refuses blanks";
  EXPECT_EQ(share->LastShare().message, handed[0].message);
}

// Each data folder keeps its own screenshot: two games on two folders once
// showed each other's lost moment through one shared cache path.
TEST_F(Share, TheRegistrysScreenshotLivesBesideItsStore) {
  std::string path;
  LoadScene([&](Scene& s) { s.CreateObject("ServiceRegistry").AddComponent<ServiceRegistry>(); });
  Step();
  ASSERT_NE(ServiceRegistry::Instance, nullptr);
  path = ServiceRegistry::Instance->Share().ScreenshotPath();
  // The recipe sets no cache folder, so this is the default: beside prefs.db, which the fixture
  // opens in the same folder.
  EXPECT_EQ(std::filesystem::path(path), std::filesystem::path(folder) / "cache" / "Screenshot.png");
}

}  // namespace
}  // namespace nf
