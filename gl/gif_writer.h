#pragma once
// Animated GIF output through giflib: one palette for the whole animation, made by
// median cut over the colours of all its frames (their own colours when there are 256
// or fewer), every pixel mapped to its nearest palette colour without dithering, so
// that flat tile art stays flat and a pixel that does not change keeps its index from
// frame to frame. Each frame after the first is stored as the rectangle that changed;
// the animation loops for ever.

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gif {

using Rgb = std::array<std::uint8_t, 3>;

// How often each colour occurs in a set of frames.
class Histogram {
 public:
  // Counts the colours of RGBA pixels (alpha ignored).
  void add(const std::vector<std::uint8_t>& rgba);
  // Up to 256 colours that stand for those counted: the distinct colours themselves
  // when there are at most 256, else the count-weighted means of median-cut boxes.
  std::vector<Rgb> palette() const;

 private:
  std::unordered_map<std::uint32_t, std::uint64_t> counts_;  // 0xRRGGBB
};

// The index of the palette colour nearest to `colour` (squared RGB distance; the lowest
// index among equals).
std::size_t nearestIndex(const std::vector<Rgb>& palette, const Rgb& colour);

// Where a writer's bytes go, and the error of the first write that failed (0 for none).
struct WriteSink {
  std::FILE* stream = nullptr;
  int error = 0;
};

class Writer {
 public:
  // The longest delay a GIF frame can hold, in hundredths of a second.
  static constexpr int kMaxDelay = 65535;

  // Starts an animation of width x height frames in the colours of `palette` (1 to 256
  // of them) on `stream` (which the caller keeps open until finish). nullptr with the
  // reason in `error` when giflib refuses.
  // A write that fails is said as "cannot write NAME: " and the system's reason, with
  // `name` the file's name for messages.
  static std::unique_ptr<Writer> open(std::FILE* stream, int width, int height, std::vector<Rgb> palette,
                                      std::string& error, const std::string& name = "the GIF");
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Adds a frame of RGBA bytes, top row first, shown for `delay` hundredths of a second.
  // Frames are written one behind, so that the last one can be given its own delay by
  // finish.
  bool addFrame(const std::vector<std::uint8_t>& rgba, int delay, std::string& error);
  // Writes the last frame with `lastDelay` (its hold) and the file's trailer. False
  // when no frame was added or anything fails.
  bool finish(int lastDelay, std::string& error);
  const std::vector<Rgb>& palette() const { return palette_; }

 private:
  Writer() = default;
  bool writePending(int delay, std::string& error);
  // Why giflib's call `what` failed with `code`: the stream's own error when a write failed.
  std::string failure(const char* what, int code) const;

  WriteSink sink_;
  std::string name_;
  void* file_ = nullptr;  // GifFileType
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> palette_;
  std::unordered_map<std::uint32_t, std::uint8_t> nearest_;  // 0xRRGGBB to its index
  std::vector<std::uint8_t> pending_;      // indices of the frame not written yet
  std::vector<std::uint8_t> shown_;        // indices of the picture shown so far
  bool hasPending_ = false;
  bool hasShown_ = false;
  int pendingDelay_ = 0;

  std::uint8_t indexOf(std::uint32_t rgb);
};

}  // namespace gif
