#include "gl/gl_canvas.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cassert>
#include <cstdio>

namespace {

// In debug builds, any OpenGL error stops the program at the call that raised it.
void checkGlError([[maybe_unused]] const char* call) {
#ifndef NDEBUG
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) std::fprintf(stderr, "OpenGL error 0x%04X after %s\n", error, call);
  assert(error == GL_NO_ERROR && "OpenGL error while drawing");
#endif
}

}  // namespace

void GlCanvas::clear() {
  // The state a frame draws with is set here, every frame: whatever ran in this context
  // before (another widget, a test, the toolkit) may have changed it. The texture
  // environment belongs to the texture unit, not to the textures.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glColor4f(1, 1, 1, 1);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  checkGlError("clear");
}

void GlCanvas::ortho2D(double left, double right, double bottom, double top) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(left, right, bottom, top);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  checkGlError("ortho2D");
}

void GlCanvas::pushMatrix() { glPushMatrix(); }
void GlCanvas::popMatrix() { glPopMatrix(); }
void GlCanvas::translate(double x, double y) { glTranslated(x, y, 0); }
void GlCanvas::rotate(double degrees) { glRotated(degrees, 0, 0, 1); }
void GlCanvas::scale(double factor) { glScaled(factor, factor, factor); }

void GlCanvas::setTexturing(bool enabled) {
  if (enabled) {
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
    // Texturing goes off at the end of each seat: its errors are seen once a seat.
    checkGlError("drawing a seat");
  }
}

void GlCanvas::bindTexture(std::uint32_t id) { glBindTexture(GL_TEXTURE_2D, id); }

void GlCanvas::setColour(double red, double green, double blue, double alpha) {
  // Opaque white keeps the plain state of a frame (pictures replace the colour, no
  // blending), so a table without cues is drawn exactly as before.
  const bool plain = red == 1 && green == 1 && blue == 1 && alpha == 1;
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, plain ? GL_REPLACE : GL_MODULATE);
  if (plain || alpha == 1) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glColor4d(red, green, blue, alpha);
}

void GlCanvas::quad(const std::array<Vertex, 4>& vertices) {
  glBegin(GL_QUADS);
  for (const Vertex& v : vertices) {
    glTexCoord2d(v.s, v.t);
    glVertex2d(v.x, v.y);
  }
  glEnd();
}
