/*
 * Keeps one process-wide current canvas, never null because the null canvas stands in, and lets
 * nested scopes swap it and put it back. Also sets up a frame's view and fits the table into a
 * pixel area.
 */
#include "draw/canvas.h"

#include <cmath>

#include <cassert>

namespace {
NullCanvas nullCanvas;
Canvas* current = &nullCanvas;
}  // namespace

Canvas& currentCanvas() { return *current; }

void setCurrentCanvas(Canvas* canvas) { current = canvas ? canvas : &nullCanvas; }

ScopedCanvas::ScopedCanvas(Canvas& canvas) : previous_(&currentCanvas()), canvas_(&canvas) {
  setCurrentCanvas(&canvas);
}

ScopedCanvas::~ScopedCanvas() {
  // Scopes end in the reverse order of their start, else the wrong canvas comes back.
  assert(&currentCanvas() == canvas_ && "canvas scopes ended out of order");
  setCurrentCanvas(previous_);
}

void beginFrame(Canvas& canvas) {
  canvas.clear();
  canvas.ortho2D(0, 100, 0, 100);
}

TableRect proportionalTable(int width, int height) {
  constexpr double kDesignAspect = 876.0 / 844.0;
  if (width <= 0 || height <= 0) return {0, 0, width, height};
  // Too wide an area is limited by its height: 1000 x 844 gives {62, 0, 876, 844}. Otherwise width
  // decides: 876 x 1000 gives {0, 78, 876, 844}.
  if (width > height * kDesignAspect) {
    const int w = static_cast<int>(std::lround(height * kDesignAspect));
    return {(width - w) / 2, 0, w, height};
  }
  const int h = static_cast<int>(std::lround(width / kDesignAspect));
  return {0, (height - h) / 2, width, h};
}
