#pragma once
// The reader for pictures in formats other than PNG, built as a module of its own and
// loaded only when such a picture is first asked for: the image-codec library it uses
// brings well over a hundred shared libraries, too much to load at every start-up.

extern "C" {
// Reads the picture at `path` in colour: 8-bit BGR rows, tightly packed, bottom row
// first, in a buffer from malloc that the caller frees. False when it cannot be read.
bool mahjongReadPicture(const char* path, int* width, int* height, unsigned char** bgr);
}

// The file name of the module, found next to the program.
inline constexpr const char* kPictureReaderModule = "libmahjong_pictures.so";
