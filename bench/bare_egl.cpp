// The reference for --render's start-up: a bare offscreen context that clears one frame
// to white and reads it back. With --textured it also draws one textured quad, which
// makes the software renderer compile its texturing pipeline, as any table frame does.

#include <GL/gl.h>

#include <iostream>
#include <string>

#include "gl/offscreen.h"

int main(int argc, char** argv) {
  const bool textured = argc > 1 && std::string(argv[1]) == "--textured";
  std::string error;
  auto context = OffscreenContext::create(584, 563, error);
  if (!context) {
    std::cerr << "bare_egl: " << error << "\n";
    return 1;
  }
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (textured) {
    const unsigned char texel[4] = {200, 30, 30, 255};
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(-0.5, -0.5);
    glTexCoord2d(1, 0);
    glVertex2d(0.5, -0.5);
    glTexCoord2d(1, 1);
    glVertex2d(0.5, 0.5);
    glTexCoord2d(0, 1);
    glVertex2d(-0.5, 0.5);
    glEnd();
  }
  return context->readPixels().empty() ? 1 : 0;
}
