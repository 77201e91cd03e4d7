/*
 * Keeps a current matrix that translate, rotate and scale build up, and runs each quad's corners
 * through it, so stored quads hold view coordinates. Each transform composes on the right: the
 * last one issued acts on a vertex first. Picture, texturing and colour are copied into the quad
 * as it is drawn.
 */
#include "draw/recording_canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
template <typename F>
double extreme(const std::array<RecordingCanvas::Point, 4>& points, F pick, bool wantMax) {
  double value = pick(points[0]);
  for (const auto& p : points) value = wantMax ? std::max(value, pick(p)) : std::min(value, pick(p));
  return value;
}
constexpr auto px = [](const RecordingCanvas::Point& p) { return p.x; };
constexpr auto py = [](const RecordingCanvas::Point& p) { return p.y; };
}  // namespace

double RecordingCanvas::Quad::minX() const { return extreme(view, px, false); }
double RecordingCanvas::Quad::maxX() const { return extreme(view, px, true); }
double RecordingCanvas::Quad::minY() const { return extreme(view, py, false); }
double RecordingCanvas::Quad::maxY() const { return extreme(view, py, true); }

// Leaves the matrix stack, the bound picture, texturing and the recorded quads as they were.
void RecordingCanvas::clear() {
  ++clears;
  m_ = Matrix{};
  colour_ = {1, 1, 1, 1};
}

void RecordingCanvas::pushMatrix() { stack_.push_back(m_); }

void RecordingCanvas::popMatrix() {
  if (stack_.empty()) {
    ++underflows;
    return;
  }
  m_ = stack_.back();
  stack_.pop_back();
}

void RecordingCanvas::translate(double x, double y) {
  // The offset follows the current axes: after scale(2), translate(1, 0) adds 2 to e.
  m_.e += m_.a * x + m_.c * y;
  m_.f += m_.b * x + m_.d * y;
}

void RecordingCanvas::rotate(double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  // Exact values for the quarter turns the table uses, so tests can compare exactly.
  double cs = std::cos(r), sn = std::sin(r);
  // fmod of -90 gives -0.0, which equals 0.0, so negative quarter turns are rounded too.
  if (std::fmod(degrees, 90.0) == 0.0) {
    cs = std::round(cs);
    sn = std::round(sn);
  }
  // a and b are overwritten before c and d need their old values.
  const Matrix o = m_;
  m_.a = o.a * cs + o.c * sn;
  m_.b = o.b * cs + o.d * sn;
  m_.c = -o.a * sn + o.c * cs;
  m_.d = -o.b * sn + o.d * cs;
}

void RecordingCanvas::scale(double factor) {
  // e and f stay, so scaling is about the current origin.
  m_.a *= factor;
  m_.b *= factor;
  m_.c *= factor;
  m_.d *= factor;
}

void RecordingCanvas::quad(const std::array<Vertex, 4>& vertices) {
  Quad q{bound_, textured_, {}, {}, colour_};
  for (std::size_t i = 0; i < 4; ++i) {
    const Vertex& v = vertices[i];
    q.view[i] = {m_.a * v.x + m_.c * v.y + m_.e, m_.b * v.x + m_.d * v.y + m_.f};
    q.texCoords[i] = {v.s, v.t};
  }
  quads.push_back(q);
}
