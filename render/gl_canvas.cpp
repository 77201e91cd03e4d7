/*
 * Passes canvas calls straight to fixed-function OpenGL, so a context must be current. Transforms
 * pile up on the modelview matrix that ortho2D resets and leaves selected.
 */
#include "render/gl_canvas.h"

#include <GL/gl.h>
#include <GL/glu.h>

void GlCanvas::clear() {
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlCanvas::ortho2D(double left, double right, double bottom, double top) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(left, right, bottom, top);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Every quad lies at z 0: under OpenGL's default depth test a later one would lose to an earlier
  // one where they overlap. Without it, drawing order decides.
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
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
  }
}

void GlCanvas::bindTexture(std::uint32_t id) { glBindTexture(GL_TEXTURE_2D, id); }

void GlCanvas::quad(const std::array<Vertex, 4>& vertices) {
  glBegin(GL_QUADS);
  for (const Vertex& v : vertices) {
    // glVertex2d takes the texture coordinate current at that moment, so it must be set first.
    glTexCoord2d(v.s, v.t);
    glVertex2d(v.x, v.y);
  }
  glEnd();
}
