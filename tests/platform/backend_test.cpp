// Tests of the two backends: the headless one's frames, layered scripted input,
// drawing on demand, screenshots and sound record; the windowed one's display
// check, play-field fit, input pump and frame read-back (on SDL's offscreen driver).
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio_clip.hpp"
#include "platform/audio_output.hpp"
#include "platform/camera.hpp"
#include "platform/component.hpp"
#include "platform/draw_context.hpp"
#include "platform/file_io.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/render_system.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/sdl/canvas_target.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/texture.hpp"
#include "platform/world.hpp"

namespace nf {
namespace {

// Colours are 0xRRGGBB, the same packing PixelAt returns, so read-back pixels compare with these
// constants directly.
constexpr unsigned kSky = 0x2a6f3c;
constexpr unsigned kMarker = 0xff2010;
constexpr float kMarkerSize = 10;

// Sets or clears environment variables for one test and puts them back after.
class EnvGuard {
 public:
  ~EnvGuard() {
    // Restores newest first: if one name was changed twice, its oldest saved value is written last
    // and wins.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }
  void Unset(const char* name) {
    // The old value has to be saved before the change, or the destructor would put back the
    // changed state.
    Save(name);
    unsetenv(name);
  }
  void Set(const char* name, const char* value) {
    Save(name);
    setenv(name, value, 1);
  }

 private:
  void Save(const char* name) {
    const char* value = getenv(name);
    // The text is copied, since a later setenv or unsetenv may invalidate getenv's pointer. An
    // absent variable is kept as nullopt, which the destructor tells apart from one set to an
    // empty string.
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// One frame's input as plain copies. The text is an owned string, so a test can check it after
// later frames have replaced the input.
struct FrameRecord {
  std::uint64_t frame;
  float delta;
  bool down, held, up;
  Vec2 position;
  bool fire;
  std::string text;
  bool backspace, enter;
};

// What the game sees of input, frame by frame; also plays a cue on each press.
class InputLog : public Component {
 public:
  std::vector<FrameRecord> frames;
  // Not owned; null means no sound. A clip set here has to outlive the frames that are run with
  // it.
  const AudioClip* pressCue = nullptr;
  const AudioClip* startCue = nullptr;

  // The sound cue test sets startCue after the scene has been loaded, so it relies on OnStart
  // running no earlier than the first frame.
  void OnStart() override {
    if (startCue) GetWorld().Audio().PlayOneShot(*startCue);
  }
  void OnFrame() override {
    const World& w = GetWorld();
    const Input& in = w.input;
    frames.push_back({w.time.FrameCount(), w.time.Delta(), in.PointerDown(), in.PointerHeld(), in.PointerUp(),
                      in.PointerPosition(), in.GetButton("Fire"), std::string(in.TypedText()), in.Backspace(),
                      in.Enter()});
    // Plays on the down edge and not while held, so a press lasting several frames gives one cue.
    if (pressCue && in.PointerDown()) GetWorld().Audio().PlayOneShot(*pressCue);
  }
};

// pointerPressed is a state, not an edge: the same sample fed for three frames gives PointerDown
// on the first and PointerHeld on all three.
InputSample PressAt(float x, float y) {
  InputSample s;
  s.pointerPressed = true;
  s.pointerPosition = {x, y};
  return s;
}

// Leaves pointerPressed at its default, unpressed. PointerUp follows only if the frame before was
// pressed; otherwise this is just a pointer position.
InputSample ReleaseAt(float x, float y) {
  InputSample s;
  s.pointerPosition = {x, y};
  return s;
}

// A red square in the play field's bottom-left corner, to tell orientation and offset.
void DrawMarker(World& world) {
  // UI coordinates start at the bottom left with y upwards, so the square ends up in the last rows
  // of a picture stored top row first. The lambda captures nothing and can outlive this call.
  world.Render().drawUi = [](DrawContext& ctx) { ctx.FillRect({0, 0, kMarkerSize, kMarkerSize}, Color::Rgb(kMarker)); };
}

void BuildLoggedScene(World& world, InputLog*& log) {
  // The builder keeps a reference to the caller's pointer, so that variable must live as long as
  // the scene can be loaded. Loading runs the builder, hence the registration first; afterwards
  // log points at a component the scene owns.
  world.RegisterScene("Test", 0, [&log](Scene& scene) {
    scene.CreateObject("Main Camera").AddComponent<Camera>().backgroundColor = Color::Rgb(kSky);
    log = &scene.CreateObject("Log").AddComponent<InputLog>();
  });
  world.LoadSceneNow("Test");
}

// Pixels are four bytes each, red first, with row 0 at the top; alpha is dropped. In a 540 wide
// picture, x 9 of row 959 starts at byte (959 * 540 + 9) * 4 = 2071476. There is no range check,
// so callers keep x and row inside the picture.
std::uint32_t PixelAt(const Texture2D& t, int x, int row) {
  const std::size_t at = (static_cast<std::size_t>(row) * t.Width() + x) * 4;
  const auto& p = t.Pixels();
  return (std::uint32_t{p[at]} << 16) | (std::uint32_t{p[at + 1]} << 8) | p[at + 2];
}

// The marker fills exactly the bottom-left 10 x 10 pixels; the sky is everywhere else.
void ExpectMarkedField(const Texture2D& t) {
  // With a 960 high field, bottom is 959 and the marker covers rows 950 to 959. The probes sit on
  // both sides of its edges: row 950 is still red and row 949 is sky, so a shift or scale of one
  // pixel shows up.
  const int m = static_cast<int>(kMarkerSize), bottom = t.Height() - 1;
  // The size has to be known before probing, as PixelAt would read outside a smaller picture. A
  // failed assert leaves this helper only; the calling test goes on.
  ASSERT_GT(t.Width(), 2 * m);
  ASSERT_GT(t.Height(), 2 * m);
  EXPECT_EQ(PixelAt(t, 0, bottom), kMarker);
  EXPECT_EQ(PixelAt(t, m - 1, bottom - (m - 1)), kMarker);
  EXPECT_EQ(PixelAt(t, m, bottom), kSky);
  EXPECT_EQ(PixelAt(t, 0, bottom - m), kSky);
  EXPECT_EQ(PixelAt(t, 0, 0), kSky);
  EXPECT_EQ(PixelAt(t, t.Width() - 1, 0), kSky);
  EXPECT_EQ(PixelAt(t, t.Width() - 1, bottom), kSky);
}

std::string TempPath(const std::string& name) { return ::testing::TempDir() + "/backend-test-" + name; }

// ---- headless ----

class HeadlessBackendTest : public ::testing::Test {
 protected:
  World world{3};
  // Declared after world so that it is destroyed first, while the world it was attached to still
  // exists.
  std::unique_ptr<HeadlessBackend> backend = std::make_unique<HeadlessBackend>(world);
  InputLog* log = nullptr;

  void SetUp() override { BuildLoggedScene(world, log); }

  // The app's loop.
  void Run(int frames) {
    InputSample sample;
    for (int i = 0; i < frames; ++i) {
      // The order matters: input is polled before the frame that consumes it, and EndFrame closes
      // that same frame. A failed poll ends Run early, and tests then notice the short log.
      ASSERT_TRUE(backend->PollInput(world, sample));
      world.RunFrame(sample, backend->FrameDelta());
      backend->EndFrame(world);
    }
  }
};

TEST_F(HeadlessBackendTest, EveryFrameLastsExactlyOneSixtieth) {
  Run(90);
  ASSERT_EQ(log->frames.size(), 90u);
  // An exact comparison is right here because the delta is a constant and not a measured time.
  // Only the summed clock below needs a tolerance: 90 frames of 1/60 s make 1.5 s.
  for (const FrameRecord& f : log->frames) EXPECT_EQ(f.delta, 1.0f / 60.0f) << "frame " << f.frame;
  EXPECT_EQ(world.time.FrameCount(), 90u);
  EXPECT_NEAR(world.time.Now(), 1.5, 1e-6);
}

struct Edges {
  bool down, held, up;
};

void ExpectEdges(const std::vector<FrameRecord>& frames, const std::vector<Edges>& expected) {
  // Equal sizes are asserted first, since the loop indexes both vectors with the same counter.
  ASSERT_EQ(frames.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(frames[i].frame));
    EXPECT_EQ(frames[i].down, expected[i].down);
    EXPECT_EQ(frames[i].held, expected[i].held);
    EXPECT_EQ(frames[i].up, expected[i].up);
  }
}

TEST_F(HeadlessBackendTest, QueuedSamplesPlayInOrderForTheirFrames) {
  backend->Queue(PressAt(100, 200), 3);
  backend->Queue(ReleaseAt(110, 210), 2);
  backend->Queue(PressAt(5, 6), 1);
  // The count is in frames and not in samples: 3 + 2 + 1 = 6. The seventh frame run below
  // therefore falls past the end of the queue.
  EXPECT_EQ(backend->QueuedFrames(), 6);
  Run(7);
  // Press for frames 0 to 2, release for 3 and 4, press for 5, then nothing. A repeated release
  // raises up once, so frame 4 has no flags set.
  ExpectEdges(log->frames, {{true, true, false},
                            {false, true, false},
                            {false, true, false},
                            {false, false, true},
                            {false, false, false},
                            {true, true, false},
                            {false, false, true}});  // the queue ran out: back to the held (empty) state
  EXPECT_EQ(log->frames[0].position, Vec2(100, 200));
  EXPECT_EQ(log->frames[3].position, Vec2(110, 210));
  EXPECT_EQ(log->frames[5].position, Vec2(5, 6));
  EXPECT_TRUE(log->frames[0].fire) << "the primary press is also Fire";
  EXPECT_EQ(backend->QueuedFrames(), 0);
}

TEST_F(HeadlessBackendTest, HeldInputLastsUntilChangedAndResumesAfterTheQueue) {
  // SetInput has no frame count: the sample is used in each frame the queue does not cover. The
  // queued release hides it for one frame, and its return counts as a new press.
  backend->SetInput(PressAt(40, 50));
  Run(2);
  backend->Queue(ReleaseAt(40, 50), 1);
  Run(2);
  InputSample fire;
  // The pointer is left unpressed in this sample, so replacing the held press gives a pointer
  // release in the same frame that Fire goes on by itself.
  fire.firePressed = true;
  backend->SetInput(fire);
  Run(2);
  ExpectEdges(log->frames, {{true, true, false},
                            {false, true, false},
                            {false, false, true},
                            {true, true, false},  // held press is back
                            {false, false, true},
                            {false, false, false}});
  EXPECT_TRUE(log->frames[4].fire);
  EXPECT_TRUE(log->frames[5].fire);
}

TEST_F(HeadlessBackendTest, ScriptSeesTheFrameNumberAndTheQueuedSample) {
  std::vector<std::uint64_t> scriptFrames;
  std::vector<Vec2> seenPositions;
  backend->Queue(ReleaseAt(7, 8), 2);
  // The script gets the sample after the queue or the held input has filled it, and what it
  // changes is what the game sees. Frame numbers start at 1, so frames 2 and 3 are entries 1 and 2
  // of the log.
  backend->Script([&](std::uint64_t frame, InputSample& s) {
    scriptFrames.push_back(frame);
    seenPositions.push_back(s.pointerPosition);
    // Assigned in both directions, so the script decides the press for each frame, whatever the
    // queue supplied.
    s.pointerPressed = frame == 2 || frame == 3;
  });
  Run(4);
  ASSERT_EQ(scriptFrames.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(scriptFrames[i], log->frames[i].frame);
  EXPECT_EQ(seenPositions[1], Vec2(7, 8));
  EXPECT_EQ(seenPositions[2], Vec2(0, 0));
  ExpectEdges(log->frames, {{false, false, false}, {true, true, false}, {false, true, false}, {false, false, true}});
}

TEST_F(HeadlessBackendTest, QueuedTextOutlivesTheCallersString) {
  // Kept on the heap so that the test can really free it. The last two bytes are one accented
  // letter in UTF-8, which has to come through unsplit.
  auto text = std::make_unique<std::string>("Ab\xc3\xa9");
  InputSample typed;
  typed.typedText = *text;
  typed.backspace = true;
  typed.enter = true;
  backend->Queue(typed, 1);
  *text = "zzzz";
  // The characters were overwritten and are now freed before a frame has run, so the text read
  // below can only come from a copy made by Queue.
  text.reset();
  Run(2);
  EXPECT_EQ(log->frames[0].text, "Ab\xc3\xa9");
  EXPECT_TRUE(log->frames[0].backspace);
  EXPECT_TRUE(log->frames[0].enter);
  // Text, backspace and enter belong to the queued frame alone; the next one is back on the empty
  // held input.
  EXPECT_EQ(log->frames[1].text, "");
  EXPECT_FALSE(log->frames[1].enter);
}

TEST_F(HeadlessBackendTest, DrawsOnlyWhenAskedAndScreenshotsReuseTheDrawnFrame) {
  Run(30);
  // Thirty frames ran without a draw: in this backend, simulation goes on without rendering until
  // something asks for a picture.
  EXPECT_EQ(world.Render().FramesDrawn(), 0u);
  world.RequestDraw();
  Run(1);
  EXPECT_EQ(world.Render().FramesDrawn(), 1u);
  const std::string path = TempPath("reuse.png");
  EXPECT_TRUE(backend->SaveScreenshot(world, path));
  EXPECT_EQ(world.Render().FramesDrawn(), 1u) << "this frame was drawn already";
  // A new frame without a draw request makes the earlier picture out of date, so the next
  // screenshot has to draw and the count goes from 1 to 2.
  Run(1);
  EXPECT_TRUE(backend->SaveScreenshot(world, path));
  EXPECT_EQ(world.Render().FramesDrawn(), 2u) << "an undrawn frame is drawn for the screenshot";
  std::remove(path.c_str());
}

TEST_F(HeadlessBackendTest, ScreenshotWithoutDisplayIsAPngOfTheScreen) {
  EnvGuard env;
  env.Unset("DISPLAY");
  env.Unset("WAYLAND_DISPLAY");
  env.Unset("SDL_VIDEODRIVER");
  DrawMarker(world);
  const ScreenSize sizes[] = {{540, 960}, {360, 640}, {1080, 1920}};
  for (const ScreenSize size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    // Set before the frame runs, so that both the frame and its screenshot use the new size.
    world.screen = size;
    Run(1);
    const std::string path = TempPath("shot.png");
    ASSERT_TRUE(backend->SaveScreenshot(world, path));
    const auto bytes = ReadAllBytes(path);
    // Removed before the checks that follow, so a failure in them leaves no file behind. The next
    // size writes to the same path.
    std::remove(path.c_str());
    ASSERT_TRUE(bytes.has_value());
    // The 1 x 1 size is a placeholder; loading replaces it with the size stored in the PNG, which
    // is what gets compared.
    Texture2D shot(1, 1);
    ASSERT_TRUE(shot.LoadImage(*bytes));
    EXPECT_EQ(shot.Width(), size.width);
    EXPECT_EQ(shot.Height(), size.height);
    ExpectMarkedField(shot);
  }
  // SDL_WasInit returns the asked-for subsystems that are running, so zero means that video was
  // never started or has been shut down.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "no video subsystem was needed";
}

TEST_F(HeadlessBackendTest, ScreenshotIntoAMissingFolderFails) {
  Run(1);
  // Saving does not create folders; the failure comes back as false and does not stop the run.
  EXPECT_FALSE(backend->SaveScreenshot(world, TempPath("no-such-folder/shot.png")));
}

TEST_F(HeadlessBackendTest, SoundCuesAreRecordedInOrder) {
  const AudioClip start{"Start", 44100, {0.1f}};
  const AudioClip hit{"Hit", 44100, {0.2f}};
  log->startCue = &start;
  log->pressCue = &hit;
  // Compares addresses: the world plays straight into the backend's recorder, so what the game
  // plays can be read back by name.
  EXPECT_EQ(&world.Audio(), &backend->Recorder());
  // Frames 1 and 2 hold a press, 3 releases, 4 presses again and 5 is idle. The hit therefore
  // sounds in frames 1 and 4, after the start cue.
  backend->Queue(PressAt(1, 1), 2);
  backend->Queue(ReleaseAt(1, 1), 1);
  backend->Queue(PressAt(1, 1), 1);
  Run(5);
  EXPECT_EQ(backend->Recorder().Played(), (std::vector<std::string>{"Start", "Hit", "Hit"}));
}

TEST_F(HeadlessBackendTest, DestroyedBackendLeavesTheWorldNothingDangling) {
  // Kept for its address alone. It dangles after the reset and is compared but never dereferenced.
  const AudioOutput* recorder = &backend->Recorder();
  backend.reset();
  EXPECT_EQ(world.GetFrameTarget(), nullptr);
  EXPECT_NE(&world.Audio(), recorder);
  const AudioClip hit{"Hit", 44100, {0.2f}};
  // Sound and drawing are both used after the backend has gone. The world has to have another
  // audio output by now, and a draw request without a frame target draws nothing.
  world.Audio().PlayOneShot(hit);
  world.RequestDraw();
  world.RunFrame(InputSample{}, 1.0f / 60.0f);
  EXPECT_EQ(world.Render().FramesDrawn(), 0u);
}

// ---- windowed ----

TEST(SdlBackendTest, WithoutDisplayOpenFailsWithOneLine) {
  EnvGuard env;
  env.Unset("DISPLAY");
  env.Unset("WAYLAND_DISPLAY");
  // An explicit driver choice counts as well, so it is cleared along with the two display
  // variables; the offscreen fixture below opens a window by setting it.
  env.Unset("SDL_VIDEODRIVER");
  World world;
  std::string error;
  EXPECT_EQ(SdlBackend::Open(world, &error), nullptr);
  EXPECT_EQ(error, "no display found: run with --headless to play without a window");
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL would have picked its invisible driver";
  EXPECT_EQ(world.GetFrameTarget(), nullptr);
  // The error text is optional: with a null pointer the failure is reported by the null result
  // alone.
  EXPECT_EQ(SdlBackend::Open(world, nullptr), nullptr);
}

// A window size and the play field expected inside it, in window pixels from the top left.
struct FitCase {
  int width, height;
  SDL_Rect field;
};

TEST(SdlBackendTest, PlayFieldIsTheLargestCentredPortrait) {
  // The field is 9:16. At 1000 x 960 the height limits it: 960 * 9 / 16 = 540 wide, with (1000 -
  // 540) / 2 = 230 to its left. Fractions round to the nearest pixel: 1080 high gives 607.5, so
  // 608, and 100 high gives 56.25, so 56. An odd spare pixel goes to the right or bottom, as at
  // 541 wide, and an empty window still gives a 1 x 1 field.
  const FitCase cases[] = {
      {540, 960, {0, 0, 540, 960}},     {720, 1280, {0, 0, 720, 1280}},  {1000, 960, {230, 0, 540, 960}},
      {540, 1200, {0, 120, 540, 960}},  {541, 960, {0, 0, 540, 960}},    {1920, 1080, {656, 0, 608, 1080}},
      {100, 100, {22, 0, 56, 100}},     {0, 0, {0, 0, 1, 1}},            {1, 1000, {0, 499, 1, 2}},
  };
  for (const FitCase& c : cases) {
    const SDL_Rect f = FitPlayField(c.width, c.height);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(f.x, c.field.x);
    EXPECT_EQ(f.y, c.field.y);
    EXPECT_EQ(f.w, c.field.w);
    EXPECT_EQ(f.h, c.field.h);
  }
}

// The windowed backend on SDL's offscreen driver, chosen explicitly, so the
// event pump, the letterbox and the read-back run without a display.
class SdlBackendOffscreenTest : public ::testing::Test {
 protected:
  // The order of these members matters: they are destroyed from last to first, so the variables
  // are put back only after the backend and the world are gone.
  EnvGuard env;
  World world{5};
  std::unique_ptr<SdlBackend> backend;
  InputLog* log = nullptr;

  void SetUp() override {
    // These variables have to be set before Open, because SDL reads them while it starts up and
    // creates the window.
    env.Set("SDL_VIDEODRIVER", "offscreen");
    // SDL's dummy driver accepts sound without a device, so the tests also run on machines that
    // have none.
    env.Set("SDL_AUDIODRIVER", "dummy");
    // The offscreen driver's GL surface keeps its first size through resizes;
    // a real window's does not, and the software renderer's follows too.
    env.Set("SDL_RENDER_DRIVER", "software");
    // Otherwise SDL backs the window with a GL texture whose EGL set-up leaks.
    env.Set("SDL_FRAMEBUFFER_ACCELERATION", "0");
    std::string error;
    backend = SdlBackend::Open(world, &error);
    // A fatal failure in SetUp makes gtest skip the test body, so tests can use backend and log
    // without checking them.
    ASSERT_NE(backend, nullptr) << error;
    BuildLoggedScene(world, log);
  }
  // Harmless when the test has already reset the backend itself.
  void TearDown() override { backend.reset(); }

  // Resizes and lets the backend see the window event.
  void Resize(int w, int h) {
    // The new size reaches the backend through the event queue, hence the poll. That poll also
    // consumes events pushed earlier, so tests push their input after resizing.
    SDL_SetWindowSize(backend->Window(), w, h);
    InputSample ignored;
    ASSERT_TRUE(backend->PollInput(world, ignored));
  }
  // SDL copies the event into its queue, so the caller may change and push the same variable
  // again. A result of 1 means queued; 0 means an event filter dropped it.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Positions are window pixels with y downwards. The last argument names the mouse:
  // SDL_TOUCH_MOUSEID marks an event SDL made from a touch.
  void PushMouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  // Finger positions are fractions of the whole window, bars included, and not pixels as for the
  // mouse.
  void PushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    Push(e);
  }
  // Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
  // function that returns one.
  InputSample Poll(bool expectRunning = true) {
    InputSample s;
    EXPECT_EQ(backend->PollInput(world, s), expectRunning);
    return s;
  }
};

TEST_F(SdlBackendOffscreenTest, OpensAPortraitWindowAndFollowsResizes) {
  EXPECT_STREQ(SDL_GetWindowTitle(backend->Window()), "Numfall");
  EXPECT_NE(SDL_GetWindowFlags(backend->Window()) & SDL_WINDOW_RESIZABLE, 0u);
  EXPECT_EQ(world.GetFrameTarget(), &backend->Target());
  EXPECT_EQ(&world.Audio(), &backend->Audio());
  EXPECT_TRUE(backend->Target().DrawsEveryFrame());
  // The world's screen is the play field and not the window, so the game never has to know about
  // the bars.
  EXPECT_EQ(world.screen.width, backend->PlayField().w);
  EXPECT_EQ(world.screen.height, backend->PlayField().h);

  Resize(1000, 960);
  EXPECT_EQ(backend->PlayField().x, 230);
  EXPECT_EQ(backend->PlayField().y, 0);
  EXPECT_EQ(world.screen.width, 540);
  EXPECT_EQ(world.screen.height, 960);
  // Here the width limits the field: 720 * 16 / 9 = 1280 high, which leaves 320 spare rows, 160 of
  // them above.
  Resize(720, 1600);
  EXPECT_EQ(backend->PlayField().y, 160);
  EXPECT_EQ(world.screen.width, 720);
  EXPECT_EQ(world.screen.height, 1280);
}

TEST_F(SdlBackendOffscreenTest, MousePositionsLandInPlayFieldPixelsYUp) {
  Resize(1000, 960);
  // Window pixel (330, 759). Taking off the left bar gives x 100, and flipping y in a 960 high
  // field gives row 200 from the bottom; the half added to both is the pixel's centre.
  PushMouse(SDL_MOUSEBUTTONDOWN, 230 + 100, 959 - 200);
  InputSample s = Poll();
  EXPECT_TRUE(s.pointerPressed);
  EXPECT_FLOAT_EQ(s.pointerPosition.x, 100.5f);
  EXPECT_FLOAT_EQ(s.pointerPosition.y, 200.5f);

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  // The field's top left pixel, where the flip gives the highest y, 959.5. Motion moves the
  // pointer and leaves the press as it was.
  move.motion.x = 230;
  move.motion.y = 0;
  Push(move);
  s = Poll();
  EXPECT_TRUE(s.pointerPressed);
  EXPECT_FLOAT_EQ(s.pointerPosition.x, 0.5f);
  EXPECT_FLOAT_EQ(s.pointerPosition.y, 959.5f);

  // Only the left button presses; mouse events made from touches are not a second pointer.
  SDL_Event right{};
  right.type = SDL_MOUSEBUTTONUP;
  right.button.button = SDL_BUTTON_RIGHT;
  Push(right);
  PushMouse(SDL_MOUSEBUTTONUP, 500, 500, SDL_TOUCH_MOUSEID);
  EXPECT_TRUE(Poll().pointerPressed);
  // The same event from an ordinary mouse does release, so it was the mouse id that made the
  // difference above.
  PushMouse(SDL_MOUSEBUTTONUP, 500, 500);
  EXPECT_FALSE(Poll().pointerPressed);
}

TEST_F(SdlBackendOffscreenTest, ATapWithinOneFrameStillPressesAndReleases) {
  // All five events are waiting before the first poll. An event that would undo a change made in
  // the same poll has to wait for the next, along with those behind it: poll 1 takes the press, 2
  // the release, 3 the second press and Space down, 4 Space up. That is why Fire first shows in
  // the third poll.
  PushMouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  PushMouse(SDL_MOUSEBUTTONUP, 20, 20);
  PushMouse(SDL_MOUSEBUTTONDOWN, 30, 30);
  PushKey(SDL_KEYDOWN, SDLK_SPACE);
  PushKey(SDL_KEYUP, SDLK_SPACE);
  std::vector<bool> pointer, fire;
  for (int i = 0; i < 4; ++i) {
    const InputSample s = Poll();
    pointer.push_back(s.pointerPressed);
    fire.push_back(s.firePressed);
  }
  EXPECT_EQ(pointer, (std::vector<bool>{true, false, true, true}));
  EXPECT_EQ(fire, (std::vector<bool>{false, false, true, false}));
}

TEST_F(SdlBackendOffscreenTest, FirstFingerIsThePointer) {
  Resize(1000, 960);
  // Half of 1000 is 500, less the 230 pixel bar gives x 270. A quarter of 960 is 240 from the top,
  // so y is 960 - 240 = 720. Unlike the mouse, no half pixel is added.
  PushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
  PushFinger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger does not steer
  InputSample s = Poll();
  EXPECT_TRUE(s.pointerPressed);
  EXPECT_FLOAT_EQ(s.pointerPosition.x, 270.0f);
  EXPECT_FLOAT_EQ(s.pointerPosition.y, 720.0f);

  // Neither the movement nor the lift of the second finger affects the pointer; the first finger
  // still steers and still presses.
  PushFinger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
  PushFinger(SDL_FINGERUP, 8, 0.1f, 0.1f);
  PushFinger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
  s = Poll();
  EXPECT_TRUE(s.pointerPressed);
  EXPECT_FLOAT_EQ(s.pointerPosition.y, 480.0f);

  // The lift carries a last position and it is used: 0.25 * 1000 - 230 = 20. The game thus sees
  // where the release happened.
  PushFinger(SDL_FINGERUP, 7, 0.25f, 0.5f);
  s = Poll();
  EXPECT_FALSE(s.pointerPressed);
  EXPECT_FLOAT_EQ(s.pointerPosition.x, 20.0f);

  PushFinger(SDL_FINGERDOWN, 9, 0.5f, 0.5f);  // any finger leads once none is down
  EXPECT_TRUE(Poll().pointerPressed);
}

TEST_F(SdlBackendOffscreenTest, KeysGiveFireTextAndEditing) {
  PushKey(SDL_KEYDOWN, SDLK_SPACE);
  // Two keys share Fire, and it stays on until both are up, so the state has to be tracked for
  // each key.
  PushKey(SDL_KEYDOWN, SDLK_LCTRL);
  EXPECT_TRUE(Poll().firePressed);
  PushKey(SDL_KEYUP, SDLK_SPACE);
  EXPECT_TRUE(Poll().firePressed) << "left Ctrl is still down";
  PushKey(SDL_KEYUP, SDLK_LCTRL);
  EXPECT_FALSE(Poll().firePressed);

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_strlcpy(text.text.text, "N\xc3\xa9", sizeof(text.text.text));
  Push(text);
  SDL_strlcpy(text.text.text, "f", sizeof(text.text.text));
  Push(text);
  PushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
  PushKey(SDL_KEYDOWN, SDLK_RETURN);
  InputSample s = Poll();
  // Text events of one poll are joined in order. The literal is split because a hex escape takes
  // as many hex digits as follow it, and the f would have been read as part of the last byte.
  EXPECT_EQ(s.typedText, "N\xc3\xa9" "f");
  EXPECT_TRUE(s.backspace);
  EXPECT_TRUE(s.enter);
  // Typed text and editing keys last for one poll, even though no key-up was pushed for Backspace
  // or Return.
  s = Poll();
  EXPECT_EQ(s.typedText, "");
  EXPECT_FALSE(s.backspace);
  EXPECT_FALSE(s.enter);
}

TEST_F(SdlBackendOffscreenTest, ClosingTheWindowEnds) {
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    std::string error;
    // Closed first on purpose: assigning alone would open the second backend while the first still
    // existed, and the first would then be torn down after it.
    backend.reset();
    backend = SdlBackend::Open(world, &error);
    ASSERT_NE(backend, nullptr) << error;
    // Takes in the events of opening the window and shows that the run has not ended before the
    // close event is pushed.
    Poll(true);
    SDL_Event e{};
    if (which == 0) {
      e.type = SDL_QUIT;
    } else {
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      e.window.windowID = SDL_GetWindowID(backend->Window());
    }
    Push(e);
    Poll(false);
    // No further event is waiting, so this checks that the end, once reported, stays reported.
    Poll(false);
  }
}

// Escape no longer ends the run by itself: it is a back press for the game
// to answer, and leaving the game in any way is a focus loss, for one frame.
TEST_F(SdlBackendOffscreenTest, EscapePAndLeavingTheGameArePressesForOneFrame) {
  // flag points to the InputSample member the event is expected to set, which lets one loop check
  // three different flags.
  struct Case {
    const char* name;
    Uint32 type;
    Uint8 windowEvent;
    SDL_Keycode key;
    bool InputSample::*flag;
  };
  const Case cases[] = {
      {"escape", SDL_KEYDOWN, 0, SDLK_ESCAPE, &InputSample::back},
      {"phone back", SDL_KEYDOWN, 0, SDLK_AC_BACK, &InputSample::back},
      {"P", SDL_KEYDOWN, 0, SDLK_p, &InputSample::pause},
      {"focus lost", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, 0, &InputSample::focusLost},
      {"minimised", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, 0, &InputSample::focusLost},
      {"hidden", SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN, 0, &InputSample::focusLost},
      {"will enter background", SDL_APP_WILLENTERBACKGROUND, 0, 0, &InputSample::focusLost},
      {"did enter background", SDL_APP_DIDENTERBACKGROUND, 0, 0, &InputSample::focusLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Event e{};
    e.type = c.type;
    // SDL_Event is a union, so only the part that belongs to the type is filled in; writing the
    // others would overwrite it.
    if (c.type == SDL_KEYDOWN) {
      e.key.keysym.sym = c.key;
      e.key.state = SDL_PRESSED;
    } else if (c.type == SDL_WINDOWEVENT) {
      e.window.event = c.windowEvent;
      e.window.windowID = SDL_GetWindowID(backend->Window());
    }
    Push(e);
    const InputSample pressed = Poll(true);
    EXPECT_TRUE(pressed.*c.flag);
    // The flag is gone in the next poll although no key-up or focus gain was sent, and the run
    // continues in both polls.
    EXPECT_FALSE(Poll(true).*c.flag);
  }
}

TEST_F(SdlBackendOffscreenTest, ReadsBackOnlyThePlayField) {
  DrawMarker(world);
  // Pillarbox, and a letterbox whose bars differ by a pixel.
  const SDL_Point windows[] = {{1000, 960}, {540, 1201}, {540, 960}};
  for (const SDL_Point size : windows) {
    SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
    Resize(size.x, size.y);
    InputSample s = Poll();
    world.RunFrame(s, backend->FrameDelta());
    // No draw was requested here: the windowed target draws every frame, unlike the headless
    // backend.
    ASSERT_TRUE(world.DrewThisFrame());
    Texture2D frame(1, 1);
    ASSERT_TRUE(backend->Target().ReadPixels(frame));
    EXPECT_EQ(frame.Width(), 540);
    EXPECT_EQ(frame.Height(), 960);
    ExpectMarkedField(frame);
    // Presents the frame, so the read before this line and the one after it take different paths.
    backend->EndFrame(world);
    // A presented frame is gone from the back buffer, so a late reader (a
    // screenshot at exit) gets the current state drawn anew.
    const std::uint64_t drawn = world.Render().FramesDrawn();
    ASSERT_TRUE(backend->Target().ReadPixels(frame));
    EXPECT_EQ(world.Render().FramesDrawn(), drawn + 1);
    ExpectMarkedField(frame);
  }
}

// The window's pixels as RGBA, after presenting.
Texture2D WindowPixels(SDL_Window* window) {
  // The surface belongs to the window and must not be freed here. Without one, the result is 1 x
  // 1, which fails the size checks of the canvas test.
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  Texture2D out(surface ? surface->w : 1, surface ? surface->h : 1);
  if (surface) {
    // Converts from whatever format the window has. RGBA32 means the bytes lie in the order R, G,
    // B, A on either endianness, as PixelAt reads them, and passing the pitch allows for padded
    // rows.
    SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_RGBA32, out.Pixels().data(), surface->w * 4);
  }
  return out;
}

// Copies row by row. For the field {230, 0, 540, 960} in a 1000 wide window, row 1 starts at byte
// (1 * 1000 + 230) * 4 = 4920. Nothing is clipped, so r has to lie inside t.
Texture2D Crop(const Texture2D& t, SDL_Rect r) {
  Texture2D out(r.w, r.h);
  for (int row = 0; row < r.h; ++row) {
    const auto from = t.Pixels().begin() + ((static_cast<std::ptrdiff_t>(r.y) + row) * t.Width() + r.x) * 4;
    std::copy(from, from + static_cast<std::ptrdiff_t>(r.w) * 4, out.Pixels().begin() + static_cast<std::ptrdiff_t>(row) * r.w * 4);
  }
  return out;
}

// A software renderer gets the engine's canvas, shown through one texture:
// the presented window holds the field where the layout puts it, bars black.
TEST_F(SdlBackendOffscreenTest, ACanvasFrameIsPresentedInThePlayFieldWithBlackBars) {
  EXPECT_STREQ(backend->DrawPath(), "canvas");
  DrawMarker(world);
  const SDL_Point windows[] = {{1000, 960}, {540, 1201}};
  for (const SDL_Point size : windows) {
    SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
    Resize(size.x, size.y);
    InputSample s = Poll();
    world.RunFrame(s, backend->FrameDelta());
    backend->EndFrame(world);
    const Texture2D shown = WindowPixels(backend->Window());
    ASSERT_EQ(shown.Width(), size.x);
    ASSERT_EQ(shown.Height(), size.y);
    const SDL_Rect field = backend->PlayField();
    ExpectMarkedField(Crop(shown, field));
    // Each window here has one pair of bars, at the sides or above and below. The probes touch the
    // field: pixels (229, 0) and (770, 959) at 1000 x 960, (0, 119) and (539, 1080) at 540 x 1201.
    // A field one pixel too large would cover one of them.
    const bool pillars = field.x > 0;
    const int beforeX = pillars ? field.x - 1 : 0, beforeY = pillars ? 0 : field.y - 1;
    const int afterX = pillars ? field.x + field.w : size.x - 1, afterY = pillars ? size.y - 1 : field.y + field.h;
    EXPECT_EQ(PixelAt(shown, beforeX, beforeY), 0u);
    EXPECT_EQ(PixelAt(shown, afterX, afterY), 0u);
  }
}

// Every pixel of the window's play field is the one the canvas drew.
void ExpectWindowShowsCanvas(SdlBackend& backend) {
  // The window is copied first. After presenting, ReadPixels draws the current state again, which
  // changes the canvas but not the window.
  const Texture2D shown = Crop(WindowPixels(backend.Window()), backend.PlayField());
  Texture2D drawn(1, 1);
  ASSERT_TRUE(backend.Target().ReadPixels(drawn));
  ASSERT_EQ(shown.Width(), drawn.Width());
  ASSERT_EQ(shown.Height(), drawn.Height());
  // Mismatches are added up and checked once, as an expectation for each pixel could print
  // hundreds of thousands of failures.
  int wrong = 0;
  for (int y = 0; y < drawn.Height(); ++y) {
    for (int x = 0; x < drawn.Width(); ++x) wrong += PixelAt(shown, x, y) != PixelAt(drawn, x, y);
  }
  EXPECT_EQ(wrong, 0);
}

// SDL's software renderer keeps the window's memory: the canvas goes there
// only where it changed, a still frame sends nothing, and a window that lost
// its picture gets the whole frame again.
TEST_F(SdlBackendOffscreenTest, OnlyTheChangedTilesOfACanvasFrameAreSentToTheWindow) {
  const auto* canvas = dynamic_cast<const CanvasTarget*>(&backend->Target());
  ASSERT_NE(canvas, nullptr);
  ScreenRect marker{0, 0, kMarkerSize, kMarkerSize};
  // Captures marker by reference, so assigning to it moves the square in the next drawn frame
  // without setting the callback again.
  world.Render().drawUi = [&marker](DrawContext& ctx) { ctx.FillRect(marker, Color::Rgb(kMarker)); };
  const auto frame = [this] {
    InputSample s = Poll();
    world.RunFrame(s, backend->FrameDelta());
    backend->EndFrame(world);
  };
  frame();
  // SentRects describes the latest frame and is not a running total: it falls to 0 on the next,
  // unchanged frame.
  EXPECT_EQ(canvas->SentRects(), 1u) << "the first frame goes whole";
  ExpectWindowShowsCanvas(*backend);

  frame();
  EXPECT_EQ(canvas->SentRects(), 0u) << "nothing changed";
  ExpectWindowShowsCanvas(*backend);

  // The tile it left and the tile it entered, far apart.
  marker = {100, 200, kMarkerSize, kMarkerSize};
  frame();
  EXPECT_EQ(canvas->SentRects(), 2u);
  ExpectWindowShowsCanvas(*backend);

  // Frames drawn one after the other, each shown before the next, as in
  // play: the second is drawn again and sent only where the marker was
  // and is. (Reading the canvas above drew a frame that was not shown.)
  marker = {300, 300, kMarkerSize, kMarkerSize};
  // Nothing is compared between this frame and the next, because the comparison reads the canvas
  // and so draws an extra frame.
  frame();
  marker = {10, 100, kMarkerSize, kMarkerSize};
  frame();
  EXPECT_EQ(canvas->SentRects(), 2u);
  ExpectWindowShowsCanvas(*backend);

  // Another window drew over ours; the system says so.
  SDL_Surface* surface = SDL_GetWindowSurface(backend->Window());
  ASSERT_NE(surface, nullptr);
  // Writes white straight into the window's memory, behind the backend's back. The marker has not
  // moved, so without the event below nothing would be sent and the white would stay.
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(backend->Window());
  Push(exposed);
  frame();
  // One rectangle again, as for the first frame: the whole picture and not a changed tile.
  EXPECT_EQ(canvas->SentRects(), 1u);
  ExpectWindowShowsCanvas(*backend);
}

TEST_F(SdlBackendOffscreenTest, FrameDeltaStartsAtOneFrameAndIsCapped) {
  // There is no earlier frame to measure from, so the first call gives the nominal 1/60 s.
  EXPECT_FLOAT_EQ(backend->FrameDelta(), 1.0f / 60.0f);
  // Has to be longer than kMaxDelta, or the measured time would be returned instead of the cap.
  // SDL_Delay waits at least the time given, so a slow machine does not upset the test.
  SDL_Delay(120);
  EXPECT_EQ(backend->FrameDelta(), SdlBackend::kMaxDelta);
}

TEST_F(SdlBackendOffscreenTest, ClosingTheBackendDetachesItFromTheWorld) {
  backend.reset();
  EXPECT_EQ(world.GetFrameTarget(), nullptr);
  const AudioClip hit{"Hit", 44100, {0.2f}};
  // The window's audio output has gone with the backend, so this call has to reach another output
  // that the world can still use.
  world.Audio().PlayOneShot(hit);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
}  // namespace nf
