// Which renderer draws the window: the player's word first, then software
// only where OpenGL itself runs on the processor.
#include "platform/renderer_choice.h"

#include <gtest/gtest.h>

namespace {

using platform::TRendererRequest;

// null, "" and "auto" all mean Automatic. Case is ignored, and "gpu" is another word for
// Accelerated. Surrounding spaces are not trimmed, so "software " is not understood; an unknown
// word gives nullopt rather than a default.
TEST(RendererChoice, TheVariableIsReadInAnyCaseAndAnythingElseIsNotUnderstood) {
  EXPECT_EQ(platform::parseRendererRequest(nullptr), TRendererRequest::Automatic);
  EXPECT_EQ(platform::parseRendererRequest(""), TRendererRequest::Automatic);
  EXPECT_EQ(platform::parseRendererRequest("auto"), TRendererRequest::Automatic);
  EXPECT_EQ(platform::parseRendererRequest("Software"), TRendererRequest::Software);
  EXPECT_EQ(platform::parseRendererRequest("ACCELERATED"), TRendererRequest::Accelerated);
  EXPECT_EQ(platform::parseRendererRequest("gpu"), TRendererRequest::Accelerated);
  EXPECT_EQ(platform::parseRendererRequest("opengl"), std::nullopt);
  EXPECT_EQ(platform::parseRendererRequest("software "), std::nullopt);
}

// Automatic draws in software only when SDL's driver is of the OpenGL family and the GL renderer
// string names a processor rasterizer. A string that merely contains such a word, an empty string,
// or a driver outside OpenGL keeps drawing on the card. An explicit request overrides the string
// either way.
TEST(RendererChoice, SoftwareOnlyWhereOpenGlRunsOnTheProcessor) {
  struct Case {
    TRendererRequest request;
    const char* sdlName;
    const char* glRenderer;
    bool software;
  };
  const Case cases[] = {
      {TRendererRequest::Automatic, "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {TRendererRequest::Automatic, "opengles2", "softpipe", true},
      {TRendererRequest::Automatic, "opengl", "Software Rasterizer", true},
      {TRendererRequest::Automatic, "opengl", "SWR (LLVM 11.0.1, 256 bits)", true},
      {TRendererRequest::Automatic, "opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {TRendererRequest::Automatic, "opengl", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6)", false},
      {TRendererRequest::Automatic, "opengl", "NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      // A card whose name merely contains a rasterizer's word.
      {TRendererRequest::Automatic, "opengl", "Radeon llvmpipe-free edition", false},
      // Not OpenGL, or OpenGL that would not say.
      {TRendererRequest::Automatic, "direct3d11", "", false},
      {TRendererRequest::Automatic, "opengl", "", false},
      {TRendererRequest::Accelerated, "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", false},
      {TRendererRequest::Software, "opengl", "NVIDIA GeForce GTX 1060/PCIe/SSE2", true},
  };
  for (const Case& c : cases) {
    // The failure message shows both the driver name and the GL string, so the failing case can be
    // found.
    EXPECT_EQ(platform::drawInSoftware(c.request, c.sdlName, c.glRenderer), c.software)
        << c.sdlName << " on \"" << c.glRenderer << "\"";
  }
}

}  // namespace
