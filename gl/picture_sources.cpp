#include "gl/picture_sources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "draw/pictures.h"
#include "gl/picture_decode.h"
#include "gl/texture_app.h"
#include "tiles/tiles.h"

using picture_decode::isRegularFile;
using picture_sources::firstWithExtension;
using picture_sources::otherExtensions;

namespace {

// The folder under the working directory the window has always read.
constexpr std::string_view kWorkingPictureFolder = "../assets/texture/";

// The folder of another tileset, ending in '/'; empty for the default pictures.
std::string& userFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

namespace picture_sources {

// The extensions the image library reads, tried after ".png" when it is built in.
const std::vector<std::string>& otherExtensions() {
  static const std::vector<std::string> extensions = {".PNG", ".jpg", ".JPG", ".jpeg", ".JPEG", ".bmp", ".BMP",
                                                      ".webp", ".WEBP", ".tif", ".TIF", ".tiff", ".TIFF"};
  return extensions;
}

// A file under `base` + one of `extensions`; empty when there is none.
std::string firstWithExtension(const std::string& base, const std::vector<std::string>& extensions) {
  for (const std::string& extension : extensions) {
    if (isRegularFile(base + extension)) return base + extension;
  }
  return {};
}

PictureSource pictureSource(std::string_view name) {
  if (!userFolder().empty()) {
    const std::string base = userFolder() + std::string(name);
    if (isRegularFile(base + ".png")) return {base + ".png", true};
    if (std::string path = firstWithExtension(base, TextureApp::tileFolderExtensions()); !path.empty()) {
      return {std::move(path), true};
    }
  }
  std::string path = TextureApp::pictureFolder().path;
  path += name;
  path += ".png";
  return {std::move(path), false};
}

// The shape, width to height, that the picture of pictureNames()[index] is drawn in:
// the tile faces and the back 1 wide and 2 high, the action badges and wind markers
// square, as the default pictures are made.
std::pair<int, int> drawnShape(std::size_t index) {
  if (index < tiles::kTileCount || pictures::names()[index] == "back") return {1, 2};
  return {1, 1};
}

}  // namespace picture_sources

namespace TextureApp {

std::vector<std::string> pictureFolderCandidates(std::string_view first) {
  std::vector<std::string> folders;
  if (!first.empty()) {
    folders.emplace_back(first);
    if (folders.back().back() != '/') folders.back() += '/';
  }
  folders.emplace_back(kWorkingPictureFolder);
  // Beside the program, wherever it is started from: found from the running file, not
  // from a path fixed when it was built.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && program.has_parent_path()) {
    const std::filesystem::path root = program.parent_path().parent_path();
    folders.push_back((root / "assets" / "texture").string() + "/");
    folders.push_back((root / "share" / "mahjong-replay" / "texture").string() + "/");
  }
  return folders;
}

PictureFolder findPictureFolder(std::vector<std::string> candidates) {
  PictureFolder folder;
  folder.searched = std::move(candidates);
  const std::string first = std::string(pictures::names()[0]) + ".png";
  for (const std::string& candidate : folder.searched) {
    if (isRegularFile(candidate + first)) {
      folder.path = candidate;
      folder.found = true;
      return folder;
    }
  }
  if (!folder.searched.empty()) folder.path = folder.searched.front();
  return folder;
}

const PictureFolder& pictureFolder() {
  static const PictureFolder folder = findPictureFolder(pictureFolderCandidates());
  return folder;
}

const std::vector<std::string>& tileFolderExtensions() {
#if MAHJONG_OPENCV
  return otherExtensions();
#else
  static const std::vector<std::string> none;
  return none;
#endif
}

std::string useTileFolder(const std::string& folder) {
  if (folder.empty()) {
    userFolder().clear();
    return {};
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return folder + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
  if (::access(folder.c_str(), R_OK | X_OK) != 0) return folder + ": " + std::strerror(errno);
  const std::string dir = folder.back() == '/' ? folder : folder + "/";
  std::size_t found = 0, other = 0;
  for (const std::string_view name : pictures::names()) {
    const std::string base = dir + std::string(name);
    if (isRegularFile(base + ".png") || !firstWithExtension(base, tileFolderExtensions()).empty()) {
      ++found;
    } else if (!firstWithExtension(base, otherExtensions()).empty()) {
      ++other;
    }
  }
  if (found == 0) {
    const std::string names = std::string(pictures::names().front()) + ".png to " +
                              std::string(pictures::names().back()) + ".png";
    if (other > 0) {
      return dir + " holds none of the " + std::to_string(pictures::kCount) + " pictures as PNG (" + names +
             "), and this program reads tileset pictures as PNG only (built without OpenCV)";
    }
    return dir + " holds none of the " + std::to_string(pictures::kCount) + " pictures (" + names +
           (tileFolderExtensions().empty() ? "" : ", or JPEG, BMP, WebP or TIFF under those names") + ")";
  }
  userFolder() = dir;
  return {};
}

const std::string& tileFolder() { return userFolder(); }

}  // namespace TextureApp
