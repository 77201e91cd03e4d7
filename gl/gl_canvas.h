#pragma once
// The canvas on OpenGL 1.x and GLU: each call is the matching fixed-function call on
// whatever OpenGL context is current. Shared by the window and the offscreen picture.

#include "draw/canvas.h"

class GlCanvas final : public Canvas {
 public:
  void clear() override;
  void ortho2D(double left, double right, double bottom, double top) override;
  void pushMatrix() override;
  void popMatrix() override;
  void translate(double x, double y) override;
  void rotate(double degrees) override;
  void scale(double factor) override;
  void setTexturing(bool enabled) override;
  void bindTexture(std::uint32_t id) override;
  void setColour(double red, double green, double blue, double alpha) override;
  void quad(const std::array<Vertex, 4>& vertices) override;
};
