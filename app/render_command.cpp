#include "app/render_command.h"

#include <iostream>

int renderCommand(int, char**) {
  std::cerr << "mahjong-replay: --render is not available in this build\n";
  return 2;
}
