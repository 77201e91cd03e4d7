#pragma once
// A canvas that draws nothing but keeps every quad in view coordinates, with the
// picture bound at the time, so that tests can check where each piece lands.

#include <array>
#include <cstdint>
#include <vector>

#include "draw/canvas.h"

class RecordingCanvas final : public Canvas {
 public:
  struct Point {
    double x, y;
  };
  struct Quad {
    std::uint32_t texId;   // the picture bound when the quad was drawn
    bool textured;         // texturing was on
    std::array<Point, 4> view;       // vertices in view coordinates, in drawing order
    std::array<Point, 4> texCoords;  // their texture coordinates
    std::array<double, 4> colour{1, 1, 1, 1};  // red, green, blue, alpha set at the time
    double minX() const;
    double maxX() const;
    double minY() const;
    double maxY() const;
  };

  void clear() override;
  void ortho2D(double, double, double, double) override { ++orthoCalls; }
  void pushMatrix() override;
  void popMatrix() override;
  void translate(double x, double y) override;
  void rotate(double degrees) override;
  void scale(double factor) override;
  void setTexturing(bool enabled) override { textured_ = enabled; }
  void bindTexture(std::uint32_t id) override { bound_ = id; }
  void setColour(double red, double green, double blue, double alpha) override { colour_ = {red, green, blue, alpha}; }
  void quad(const std::array<Vertex, 4>& vertices) override;

  std::vector<Quad> quads;
  int clears = 0;
  int orthoCalls = 0;
  // Pops without a matching push; a balanced drawing leaves it 0 and depth() 0.
  int underflows = 0;
  std::size_t depth() const { return stack_.size(); }

 private:
  // 2D affine matrix: x' = a x + c y + e, y' = b x + d y + f.
  struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  };
  Matrix m_;
  std::vector<Matrix> stack_;
  std::uint32_t bound_ = 0;
  bool textured_ = false;
  std::array<double, 4> colour_{1, 1, 1, 1};
};
