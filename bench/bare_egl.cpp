// The reference for --render's start-up: a bare offscreen context that clears one frame
// to white and reads it back.

#include <GL/gl.h>

#include <iostream>
#include <string>

#include "render/offscreen.h"

int main() {
  std::string error;
  auto context = OffscreenContext::create(584, 563, error);
  if (!context) {
    std::cerr << "bare_egl: " << error << "\n";
    return 1;
  }
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return context->readPixels().empty() ? 1 : 0;
}
