#pragma once
// The --animate mode: a hand as an animated GIF, one frame per step as playback shows
// it, painted offscreen.
//
//   mahjong-replay --animate OUT.gif --hand N [--from T] [--to T] [--delay MS]
//                  [--size WxH] [--tiles DIR] [--keep-proportions] [--caption] [--cues]
//                  [--] LOG

// Each frame is shown this long unless --delay says otherwise: the window's step.
inline constexpr int kDefaultFrameDelayMs = 1000;
// --delay's bounds, those of the window's step interval.
inline constexpr int kMinFrameDelayMs = 100;
inline constexpr int kMaxFrameDelayMs = 10000;
// How much longer than the others the last frame stays before the animation starts
// again.
inline constexpr int kLastFrameHoldMs = 2000;

// argv[1] is "--animate". Returns the exit status: 0 when OUT was written, 2 for bad
// arguments, 1 when the log cannot be used, no OpenGL is available or OUT cannot be
// written.
int animateCommand(int argc, char** argv);
