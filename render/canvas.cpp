#include "render/canvas.h"

namespace {
NullCanvas nullCanvas;
Canvas* current = &nullCanvas;
}  // namespace

Canvas& currentCanvas() { return *current; }

void setCurrentCanvas(Canvas* canvas) { current = canvas ? canvas : &nullCanvas; }

ScopedCanvas::ScopedCanvas(Canvas& canvas) : previous_(&currentCanvas()) { setCurrentCanvas(&canvas); }

ScopedCanvas::~ScopedCanvas() { setCurrentCanvas(previous_); }

void beginFrame(Canvas& canvas) {
  canvas.clear();
  canvas.ortho2D(0, 100, 0, 100);
}
