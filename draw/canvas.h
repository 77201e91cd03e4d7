#pragma once
// The small drawing interface the table is drawn through: just the calls the drawing
// needs. The OpenGL canvas draws for real; the recorder keeps quads for tests; the
// null canvas draws nothing (headless mode, or a turn jump with no screen).

#include <array>
#include <cstdint>

class Canvas {
 public:
  struct Vertex {
    double x, y;  // position in the current model-view frame
    double s, t;  // texture coordinate; (0, 0) is the picture's bottom-left corner
  };

  virtual ~Canvas() = default;

  // Starts a frame: sets the state the drawing relies on (no depth test, no lighting,
  // no blending, textures replacing the colour, opaque white) and clears to white.
  virtual void clear() = 0;
  // The 2D orthographic view, with a fresh model-view matrix.
  virtual void ortho2D(double left, double right, double bottom, double top) = 0;

  // Model-view matrix; rotations are about z in degrees, counter-clockwise.
  virtual void pushMatrix() = 0;
  virtual void popMatrix() = 0;
  virtual void translate(double x, double y) = 0;
  virtual void rotate(double degrees) = 0;
  virtual void scale(double factor) = 0;

  virtual void setTexturing(bool enabled) = 0;
  virtual void bindTexture(std::uint32_t id) = 0;
  // The colour the next quads are drawn with, each part 0 to 1: a textured quad is its
  // picture times this colour, an untextured one is filled with it, and an alpha below 1
  // lets what lies under the quad show through. Opaque white, the state a frame starts
  // in, draws pictures exactly as they are.
  virtual void setColour(double red, double green, double blue, double alpha) = 0;
  // One textured quad, vertices in the order given.
  virtual void quad(const std::array<Vertex, 4>& vertices) = 0;

  // True for a canvas on which drawing has no effect, so the drawing can be skipped.
  virtual bool drawsNothing() const { return false; }
};

class NullCanvas final : public Canvas {
 public:
  void clear() override {}
  void ortho2D(double, double, double, double) override {}
  void pushMatrix() override {}
  void popMatrix() override {}
  void translate(double, double) override {}
  void rotate(double) override {}
  void scale(double) override {}
  void setTexturing(bool) override {}
  void bindTexture(std::uint32_t) override {}
  void setColour(double, double, double, double) override {}
  void quad(const std::array<Vertex, 4>&) override {}
  bool drawsNothing() const override { return true; }
};

// The canvas that drawing goes to: whichever was made current last, or a null canvas.
Canvas& currentCanvas();
// Makes a canvas current; nullptr restores the null canvas. The caller keeps ownership.
void setCurrentCanvas(Canvas* canvas);

// Makes a canvas current for the life of this object, then restores the previous one.
class ScopedCanvas {
 public:
  explicit ScopedCanvas(Canvas& canvas);
  ~ScopedCanvas();
  ScopedCanvas(const ScopedCanvas&) = delete;
  ScopedCanvas& operator=(const ScopedCanvas&) = delete;

 private:
  Canvas* previous_;
  [[maybe_unused]] Canvas* canvas_;  // checked at the end of the scope
};

// The per-frame view: cleared to white, x 0..100 left to right, y 0..100 bottom to top.
void beginFrame(Canvas& canvas);

// Where the table goes in an area of width x height pixels when it keeps its design
// proportions (876 x 844): as large as fits, centred. Rows counted from the top.
struct TableRect {
  int x;
  int y;
  int width;
  int height;
};
TableRect proportionalTable(int width, int height);
