#pragma once
// The --render mode: one frame of a position, painted offscreen and written as a PNG.
//
//   mahjong-replay --render OUT.png [--hand N] [--turn T] [--size WxH] LOG
//
// Replays LOG as the window does: one step, or the jump to hand N (counted from 1)
// and then to turn T (the turn box's value; alone it means hand 1). Paints one frame
// of WxH pixels (default kDefaultRenderWidth x kDefaultRenderHeight, the window's table
// panel) with the pictures of ../assets/texture/ and writes only OUT.

// The window's table panel: 876 x 844 design pixels at 144 dpi, in 96-dpi pixels.
inline constexpr int kDefaultRenderWidth = 584;
inline constexpr int kDefaultRenderHeight = 563;

// argv[1] is "--render". Returns the exit status: 0 when OUT was written, 2 for bad
// arguments (message and usage line on standard error), 1 when the log cannot be read,
// no OpenGL is available or OUT cannot be written.
int renderCommand(int argc, char** argv);
