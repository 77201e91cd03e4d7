#pragma once
// Pictures as OpenGL textures: PNG files through libpng, any other format through
// OpenCV. Every call needs a current OpenGL context.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "draw/pictures.h"
#include "tiles/tiles.h"

namespace TextureApp {

// The process's pictures table: each picture's name (pictures::names) and its
// texture, 0 for one that did not load. Filled by initTextures; the table is drawn
// through it.
pictures::Catalogue& pictures();
// Loads the 52 pictures as textures, once; needs a current OpenGL context.
void initTextures();

// The largest width or height a picture may have; bigger files are refused before
// any pixel memory is taken.
inline constexpr int kMaxPictureSide = 8192;
// The largest texture a picture becomes: bigger ones are scaled down, keeping their
// aspect, as they are read (a tile is drawn a few dozen pixels wide).
inline constexpr int kMaxTextureWidth = 256;
inline constexpr int kMaxTextureHeight = 512;

// Where the table's pictures are looked for, in this order: `first` when given (a
// folder the user names), ../assets/texture/ under the working directory, then beside
// the program: <its folder>/../assets/texture/ (the build tree) and
// <its folder>/../share/mahjong-replay/texture/ (installed). Each ends in '/'.
std::vector<std::string> pictureFolderCandidates(std::string_view first = {});

struct PictureFolder {
  std::string path;                   // the folder the pictures are read from
  bool found = false;                 // it holds the first picture; else the first candidate
  std::vector<std::string> searched;  // the candidates, in order
};
// The first of `candidates` that holds a regular file named after the first picture
// ("0A.png"); when none does, the first candidate, not found.
PictureFolder findPictureFolder(std::vector<std::string> candidates);
// The folder this process reads its pictures from, found once among the candidates.
const PictureFolder& pictureFolder();

// ---- Another tileset ----
// A folder of the user's choice that every picture is looked for in first, as
// <name>.png, then (when the program reads other formats) under the same name with the
// extensions of tileFolderExtensions(); a picture it lacks comes from the default folder
// (pictureFolder()). Its pictures that are not of the shape they are drawn in (tile
// faces and the back 1 wide and 2 high, the rest square) are fitted into it as they are
// read: centred, their proportions kept, white beside them. A picture of the folder that
// cannot be read (too large, not a PNG, cut short) is replaced by the default one too.
// One line on standard error says how many the folder lacked, one which could not be
// read and why, one how many were fitted.

// The extensions tried after ".png", in order; empty when only PNG is read.
const std::vector<std::string>& tileFolderExtensions();
// Uses `folder` from the next initTextures or reloadTextures on; an empty
// `folder` goes back to the default pictures. Returns an empty string, or why the folder
// cannot be used (missing, not a folder, holding none of the pictures), and then keeps
// the folder used before.
std::string useTileFolder(const std::string& folder);
// The folder in use, ending in '/'; empty for the default pictures.
const std::string& tileFolder();
// The lines the last load wrote about the tile folder (lacking or fitted pictures).
const std::vector<std::string>& tileFolderNotes();
// Loads every picture again from the folder now in use into the texture it has, so that
// the ids the seats hold stay valid; a picture that cannot be loaded keeps its texture
// and is counted in missingPictureNames(). Needs the context the textures live in to be
// current; does nothing before initTextures loaded them.
void reloadTextures();

// Where "cannot find" lines go: standard output unless told otherwise (a picture
// written to standard output needs it to itself).
void reportMissingPicturesTo(std::FILE* stream);

// Loads the picture at `path` into a new texture (linear filters for magnifying and
// minifying, edges clamped; GLU builds the mipmap levels, which GL_LINEAR minifying never
// samples). Paths ending in ".png" (exactly, lower case) are read by libpng, any
// other name by OpenCV in colour; only regular files are opened, and a picture larger
// than kMaxTextureWidth x kMaxTextureHeight is scaled down, with a line on standard
// error. On failure prints "cannot find <path> \n" on standard output and returns 0.
std::uint32_t GenTexture(const char* path);

// Decodes a PNG file into 8-bit RGB or RGBA rows, tightly packed, bottom row first.
// Palettes and transparency become RGB/RGBA, 16-bit samples 8-bit, grey RGB and grey
// with alpha RGBA, so a pixel is always 3 or 4 bytes (`hasAlpha` tells which). Returns
// false, with the outputs unusable, when the file is not a regular file, cannot be
// opened or decoded, is larger than kMaxPictureSide on a side, or its pixels cannot be
// allocated. libpng's own messages go to standard error.
bool LoadPngImage(const char* path, int& outWidth, int& outHeight, bool& hasAlpha,
                  std::unique_ptr<unsigned char[]>& outData);
// The same, scaled down (a box filter, keeping the aspect) to at most maxWidth x
// maxHeight as the rows are read, so that a large picture never sits whole in memory
// (but for interlaced files). `fileWidth` and `fileHeight` get the size in the file.
bool LoadPngImageWithin(const char* path, int maxWidth, int maxHeight, int& outWidth, int& outHeight,
                        bool& hasAlpha, std::unique_ptr<unsigned char[]>& outData, int& fileWidth,
                        int& fileHeight);

// Starts decoding the table's pictures on a worker thread, so that the first paint
// only has to upload them; needs no OpenGL context. initTextures takes what the
// worker decoded (waiting for it if need be) and reads nothing that was decoded
// already; what goes wrong is still reported by initTextures, in the usual order. A
// second call does nothing.
void preloadPictures();

// The picture names (as in pictures::names) that initTextures could not
// load; empty before it ran and when every picture loaded.
const std::vector<std::string>& missingPictureNames();

// The table's textures live in the context that was current when initTextures
// loaded them. Before that context is destroyed, make it current and call
// releaseTextures: it deletes them and sets every picture id back to 0, and the next
// initTextures (in whatever context is then current) loads them again.
void releaseTextures();
// True from initTextures until releaseTextures.
bool texturesAreLoaded();

}  // namespace TextureApp
