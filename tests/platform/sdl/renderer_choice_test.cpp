// Tests of the draw path a window's renderer gets: the canvas where the
// renderer rasterises on the CPU, batched geometry where a GPU draws, and
// the setting that forces either.
#include "platform/sdl/renderer_choice.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace nf {
namespace {

// The forced setting is weighed against the renderer: exactly "geometry" or "canvas" wins, while
// an empty, unknown or differently cased string leaves the choice to the renderer's traits. So
// llvmpipe with "geometry" gives Geometry, but with "GEOMETRY" it still gives Canvas.
TEST(RendererChoiceTest, CpuRasterisersGetTheCanvasAndGpusGetGeometryUnlessForced) {
  struct Case {
    const char* name;
    RendererTraits renderer;
    const char* forced;
    DrawPath expected;
  };
  const RendererTraits sdlSoftware{true, "software", ""};
  // Neither flagged as software nor named differently from the GPU below: both say "opengl", so
  // only the third string can tell them apart.
  const RendererTraits llvmpipe{false, "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)"};
  const RendererTraits gpu{false, "opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"};
  const Case cases[] = {
      {"SDL's software renderer", sdlSoftware, "", DrawPath::Canvas},
      {"a renderer flagged software", {true, "custom", ""}, "", DrawPath::Canvas},
      {"Mesa's llvmpipe", llvmpipe, "", DrawPath::Canvas},
      {"Mesa's softpipe", {false, "opengles2", "softpipe"}, "", DrawPath::Canvas},
      {"Mesa's classic software rasteriser", {false, "opengl", "Software Rasterizer"}, "", DrawPath::Canvas},
      {"a GPU through GL", gpu, "", DrawPath::Geometry},
      {"a GPU through Direct3D", {false, "direct3d11", ""}, "", DrawPath::Geometry},
      {"a GPU through Metal", {false, "metal", ""}, "", DrawPath::Geometry},
      {"llvmpipe standing in for a GPU", llvmpipe, "geometry", DrawPath::Geometry},
      {"the software renderer forced to geometry", sdlSoftware, "geometry", DrawPath::Geometry},
      {"a GPU forced to the canvas", gpu, "canvas", DrawPath::Canvas},
      {"an unknown setting chooses by the renderer", gpu, "fastest", DrawPath::Geometry},
      {"so does a setting in other letters", llvmpipe, "GEOMETRY", DrawPath::Canvas},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseDrawPath(c.renderer, c.forced), c.expected);
  }
  // Compared as text, not as pointers; these are the same spellings that the forced setting
  // accepts above.
  EXPECT_STREQ(DrawPathName(DrawPath::Canvas), "canvas");
  EXPECT_STREQ(DrawPathName(DrawPath::Geometry), "geometry");
}

// The set stands in for a server's extension list, so the rule is tested without connecting to an
// X server. GLX alone must not be enough, as the Xvfb case shows.
TEST(RendererChoiceTest, OnlyAnXServerWithDriDri3OrNvidiasGlxOffersDirectGl) {
  struct Case {
    const char* name;
    // The transparent comparator lets contains() take the string_view below directly; with the
    // default one that call would not compile.
    std::set<std::string, std::less<>> extensions;
    bool direct;
  };
  const Case cases[] = {
      {"Xvfb: GLX but no DRI", {"BIG-REQUESTS", "GLX", "MIT-SHM", "Present", "RENDER"}, false},
      {"no extensions at all", {}, false},
      {"Xorg with Mesa's DRI3", {"DRI3", "GLX", "Present"}, true},
      {"an older Xorg with DRI2 only", {"DRI2", "GLX"}, true},
      {"NVIDIA's own driver", {"GLX", "NV-CONTROL", "NV-GLX"}, true},
      {"a name that only starts like one", {"DRI", "DRI3X"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lookup matches whole names only, so a set holding "DRI3X" answers false when asked for
    // "DRI3".
    EXPECT_EQ(OffersDirectGl([&](std::string_view name) { return c.extensions.contains(name); }), c.direct);
  }
}

}  // namespace
}  // namespace nf
