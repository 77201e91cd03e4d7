#include "gl/texture_app.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <future>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "draw/pictures.h"
#include "gl/picture_decode.h"
#include "gl/picture_sources.h"

using picture_decode::DecodedPicture;
using picture_decode::decodeAny;
using picture_decode::fitToShape;
using picture_decode::hasPngExtension;
using picture_decode::whyUnreadable;
using picture_sources::drawnShape;
using picture_sources::firstWithExtension;
using picture_sources::otherExtensions;
using picture_sources::PictureSource;
using picture_sources::pictureSource;

namespace {

std::FILE* missingReport = stdout;

void reportMissing(const char* path) { std::fprintf(missingReport, "cannot find %s \n", path); }

void reportScaled(const std::string& path, int fileWidth, int fileHeight, int width, int height) {
  std::fprintf(stderr, "mahjong-replay: %s is %dx%d; scaled down to %dx%d\n", path.c_str(), fileWidth, fileHeight,
               width, height);
}

// Everything after the pixels are in the buffer: one new texture with its mipmaps.
// Rows are tightly packed, so the upload reads them with an alignment of 1 (3-byte
// pixels in a row whose width is not a multiple of 4); the previous value is restored.
// `into`, when not 0, is a texture to load the picture into in place of a new one; a
// failure leaves it as it was (but for its image) and undeleted.
std::uint32_t upload(const char* path, int width, int height, GLint internalFormat, GLenum format,
                     const void* pixels, GLuint into = 0) {
  GLuint id = into;
  if (id == 0) glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Filtering state belongs to the texture; the texture environment belongs to the unit
  // and is set at the start of each frame. The edges are clamped: a tile sampled at its
  // border must not blend in the opposite border.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLint previousAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLint status =
      gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, format, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
  if (id == 0 || status != 0) {
    if (id != 0 && id != into) glDeleteTextures(1, &id);
    // Reported as a missing picture; the errors it raised are not the drawing's.
    while (glGetError() != GL_NO_ERROR) {
    }
    reportMissing(path);
    return 0;
  }
  return id;
}

}  // namespace

namespace TextureApp {

void reportMissingPicturesTo(std::FILE* stream) { missingReport = stream ? stream : stdout; }

namespace {

std::vector<std::string>& notes() {
  static std::vector<std::string> lines;
  return lines;
}

// Uploads a decoded picture into a new texture, or into `into` when that is not 0.
std::uint32_t uploadDecoded(const DecodedPicture& picture, GLuint into = 0) {
  if (!picture.ok) {
    reportMissing(picture.path.c_str());
    return 0;
  }
  if (picture.scaledWidth != picture.fileWidth || picture.scaledHeight != picture.fileHeight) {
    reportScaled(picture.path, picture.fileWidth, picture.fileHeight, picture.scaledWidth, picture.scaledHeight);
  }
  const GLenum format = picture.bgr ? GL_BGR : picture.hasAlpha ? GL_RGBA : GL_RGB;
  const GLint internal = picture.hasAlpha ? GL_RGBA : GL_RGB;
  return upload(picture.path.c_str(), picture.width, picture.height, internal, format, picture.pixels.get(), into);
}

// The names initTextures could not load.
std::vector<std::string>& missingNames() {
  static std::vector<std::string> names;
  return names;
}

// The worker started by preloadPictures; it is waited for at exit if no paint took it.
std::future<std::vector<DecodedPicture>>& preloaded() {
  static std::future<std::vector<DecodedPicture>> pictures;
  return pictures;
}

// The pictures are textures of one context: set while they are loaded in it.
bool texturesLoaded = false;

// Loads all pictures into the catalogue, taking those of `decoded` whose path matches
// (they are in the catalogue's order); with `reload`, into the textures it holds. Then
// says what the tile folder lacked and which of its pictures were fitted.
void loadAll(std::vector<DecodedPicture> decoded, bool reload) {
  missingNames().clear();
  notes().clear();
  const bool usingTiles = !tileFolder().empty();
  const bool pngOnly = TextureApp::tileFolderExtensions().empty();
  std::size_t next = 0, lacking = 0, fitted = 0, passedOver = 0, unreadable = 0;
  std::string firstLacking, firstFitted, firstPassedOver, firstUnreadable, whyFirstUnreadable;
  const auto& names = pictures::names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const PictureSource source = pictureSource(names[i]);
    const bool ready = next < decoded.size() && decoded[next].path == source.path;
    DecodedPicture picture = ready ? std::move(decoded[next++]) : decodeAny(source.path);
    bool fromTiles = source.fromTiles;
    if (fromTiles && !picture.ok) {
      // The folder's picture is there but cannot be used: the default one stands in, as
      // for a picture the folder lacks.
      if (unreadable++ == 0) {
        firstUnreadable = source.path;
        whyFirstUnreadable = whyUnreadable(source.path);
      }
      std::string fallback = TextureApp::pictureFolder().path;
      fallback += names[i];
      fallback += ".png";
      picture = decodeAny(std::move(fallback));
      fromTiles = false;
    }
    picture.scaledWidth = picture.width;
    picture.scaledHeight = picture.height;
    if (usingTiles && !source.fromTiles) {
      if (lacking++ == 0) firstLacking = names[i];
      if (pngOnly) {
        const std::string other = firstWithExtension(tileFolder() + std::string(names[i]), otherExtensions());
        if (!other.empty() && passedOver++ == 0) firstPassedOver = other;
      }
    }
    if (fromTiles && picture.ok && fitToShape(picture, drawnShape(i)) && fitted++ == 0) {
      firstFitted = source.path + ", " + std::to_string(picture.fileWidth) + "x" + std::to_string(picture.fileHeight);
    }
    const GLuint existing = reload ? pictures().find(names[i]) : 0;
    const std::uint32_t id = uploadDecoded(picture, existing);
    if (id == 0) missingNames().emplace_back(names[i]);
    if (existing == 0) pictures().set(names[i], id);
  }
  const std::string total = std::to_string(names.size());
  if (passedOver > 0) {
    notes().push_back("mahjong-replay: this program reads tileset pictures as PNG only (built without OpenCV): " +
                      firstPassedOver + (passedOver > 1 ? " and " + std::to_string(passedOver - 1) + " more" : "") +
                      " passed over");
  }
  if (lacking > 0) {
    notes().push_back("mahjong-replay: " + tileFolder() + " lacks " + std::to_string(lacking) + " of the " + total +
                      " pictures (first: " + firstLacking + "); the default pictures stand in for them");
  }
  if (unreadable == 1) {
    notes().push_back("mahjong-replay: " + firstUnreadable + " cannot be used (" + whyFirstUnreadable +
                      "); the default picture stands in for it");
  } else if (unreadable > 1) {
    notes().push_back("mahjong-replay: " + tileFolder() + " has " + std::to_string(unreadable) + " of the " + total +
                      " pictures that cannot be used (first: " + firstUnreadable + ", " + whyFirstUnreadable +
                      "); the default pictures stand in for them");
  }
  if (fitted > 0) {
    notes().push_back("mahjong-replay: " + tileFolder() + " has " + std::to_string(fitted) + " of the " + total +
                      " pictures not in the shape of their tiles (first: " + firstFitted +
                      "); each is drawn fitted into its tile, its proportions kept");
  }
  for (const std::string& line : notes()) std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

const std::vector<std::string>& tileFolderNotes() { return notes(); }

void preloadPictures() {
  static bool started = false;
  if (started) return;
  started = true;
  // Only PNG pictures are decoded ahead: the image-library module is loaded by the thread
  // that paints.
  std::vector<std::string> paths;
  for (const std::string_view name : pictures::names()) {
    std::string path = pictureSource(name).path;
    if (hasPngExtension(path)) paths.push_back(std::move(path));
  }
  try {
    preloaded() = std::async(std::launch::async, [paths = std::move(paths)]() mutable {
      std::vector<DecodedPicture> pictures;
      pictures.reserve(paths.size());
      for (std::string& path : paths) pictures.push_back(picture_decode::decodePng(std::move(path)));
      return pictures;
    });
  } catch (const std::system_error&) {
    // No thread to be had: the first paint reads the pictures itself.
  }
}

const std::vector<std::string>& missingPictureNames() { return missingNames(); }

std::uint32_t GenTexture(const char* path) {
  DecodedPicture picture = decodeAny(path);
  picture.scaledWidth = picture.width;
  picture.scaledHeight = picture.height;
  return uploadDecoded(picture);
}

void releaseTextures() {
  if (!texturesLoaded) return;
  texturesLoaded = false;
  for (const std::string_view name : pictures::names()) {
    const GLuint id = pictures().find(name);
    if (id != 0) glDeleteTextures(1, &id);
    pictures().set(name, 0);
  }
  missingNames().clear();
}

void reloadTextures() {
  if (!texturesLoaded) return;
  loadAll({}, true);
}

bool texturesAreLoaded() { return texturesLoaded; }

}  // namespace TextureApp

namespace TextureApp {

pictures::Catalogue& pictures() {
  static pictures::Catalogue table;
  return table;
}

void initTextures() {
  if (TextureApp::texturesLoaded) return;
  // Set first: a picture that fails is not tried again at later paints.
  TextureApp::texturesLoaded = true;
  std::vector<DecodedPicture> decoded;
  if (TextureApp::preloaded().valid()) decoded = TextureApp::preloaded().get();
  TextureApp::loadAll(std::move(decoded), false);
}

}  // namespace TextureApp
