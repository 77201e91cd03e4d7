#include "render/canvas.h"

#include <cassert>

namespace {
NullCanvas nullCanvas;
// Never null, since setCurrentCanvas swaps nullptr for the null canvas; currentCanvas relies on
// that.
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
