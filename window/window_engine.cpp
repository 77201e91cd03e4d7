#include "window/window_engine.h"

namespace morvane {
Subject* morvane = nullptr;
}  // namespace morvane
