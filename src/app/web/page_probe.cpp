// What the page's tests read of a running game: the game's report, where an
// element and the ship are on the page, whether play stands still.
#include <emscripten.h>

#include <string>

#include "app/app.hpp"
#include "field/player_controller.hpp"
#include "platform/camera.hpp"
#include "platform/json_writer.hpp"
#include "platform/scene_object.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_system.hpp"
#include "platform/world.hpp"
#include "scenes/scene_table.hpp"

namespace nf {

AppSession* WebSession();

namespace {

// From the play field's pixels (origin bottom left) to the page's CSS pixels.
struct PageLayout {
  SDL_Rect field;
  float cssPerPixelX = 1, cssPerPixelY = 1;

  Vec2 ToCss(Vec2 screen) const {
    return {(static_cast<float>(field.x) + screen.x) * cssPerPixelX,
            (static_cast<float>(field.y + field.h) - screen.y) * cssPerPixelY};
  }
};

bool Layout(AppSession& session, PageLayout& out) {
  auto* window = dynamic_cast<SdlBackend*>(session.GetBackend());
  if (!window) return false;
  int cssW = 0, cssH = 0, pxW = 0, pxH = 0;
  SDL_GetWindowSize(window->Window(), &cssW, &cssH);
  SDL_GetRendererOutputSize(window->Renderer(), &pxW, &pxH);
  out.field = window->PlayField();
  out.cssPerPixelX = pxW > 0 ? static_cast<float>(cssW) / static_cast<float>(pxW) : 1;
  out.cssPerPixelY = pxH > 0 ? static_cast<float>(cssH) / static_cast<float>(pxH) : 1;
  return true;
}

void WritePoint(JsonWriter& json, const char* name, Vec2 p) {
  json.BeginObject(name).Field("x", static_cast<double>(p.x)).Field("y", static_cast<double>(p.y)).EndObject();
}

std::string& Reply() {
  static std::string text;
  return text;
}

}  // namespace

}  // namespace nf

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* numfall_report() {
  nf::AppSession* session = nf::WebSession();
  nf::JsonWriter json;
  json.BeginObject();
  if (session) {
    nf::World& world = session->GetWorld();
    json.Field("scene", world.ActiveSceneName()).Field("paused", world.PauseHeld());
    json.Field("frames", session->Frames());
    nf::WriteGameReport(world, json);
    // The work of a frame from reading input to presenting, after the first second.
    const nf::FrameStats& stats = session->Stats();
    json.BeginObject("frame_work_ms")
        .Field("p50", stats.PercentileMs(0.5))
        .Field("p99", stats.PercentileMs(0.99))
        .Field("max", stats.MaxMs())
        // The first second's longest after the first frame: what is made
        // late is made in its frames.
        .Field("warmup_max", stats.WarmupMaxMs())
        .EndObject();
    nf::PageLayout layout;
    if (nf::PlayerController::Instance && world.MainCamera() && nf::Layout(*session, layout)) {
      const nf::Vec3 ship = world.MainCamera()->WorldToScreenPoint(
          nf::PlayerController::Instance->GetTransform().Position());
      nf::WritePoint(json, "ship", layout.ToCss({ship.x, ship.y}));
    }
  }
  json.EndObject();
  nf::Reply() = json.Text();
  return nf::Reply().c_str();
}

// The centre of a UI element on the page, in CSS pixels; "null" when there is none.
EMSCRIPTEN_KEEPALIVE const char* numfall_element(const char* name) {
  nf::AppSession* session = nf::WebSession();
  nf::Reply() = "null";
  if (!session) return nf::Reply().c_str();
  nf::SceneObject* element = session->GetWorld().Ui().FindByName(name);
  const nf::UIRect* rect = element ? element->GetComponent<nf::UIRect>() : nullptr;
  nf::PageLayout layout;
  if (!rect || !element->ActiveInHierarchy() || !nf::Layout(*session, layout)) return nf::Reply().c_str();
  const nf::ScreenRect r = rect->ScreenRectPx();
  nf::JsonWriter json;
  json.BeginObject();
  nf::WritePoint(json, "centre", layout.ToCss({r.x + r.w / 2, r.y + r.h / 2}));
  json.EndObject();
  nf::Reply() = json.Text();
  return nf::Reply().c_str();
}

}  // extern "C"
