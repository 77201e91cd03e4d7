#pragma once
// Where each of the table's pictures is read from: the tile folder the user chose when
// it holds the picture, else the default picture folder.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace picture_sources {

// Where a picture is read from: the tile folder when it holds it, else the default folder.
struct PictureSource {
  std::string path;
  bool fromTiles = false;
};
PictureSource pictureSource(std::string_view name);

// The shape, width to height, that the picture of pictureNames()[index] is drawn in:
// the tile faces and the back 1 wide and 2 high, the action badges and wind markers
// square, as the default pictures are made.
std::pair<int, int> drawnShape(std::size_t index);

// The extensions the image library reads, tried after ".png" when it is built in.
const std::vector<std::string>& otherExtensions();

// A file under `base` + one of `extensions`; empty when there is none.
std::string firstWithExtension(const std::string& base, const std::vector<std::string>& extensions);

}  // namespace picture_sources
