#include "gl/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace gif {
namespace {

struct Entry {
  Rgb colour;
  std::uint64_t count;
};

struct Box {
  std::size_t begin;
  std::size_t end;
  double error = 0;  // the count-weighted squared distance of its colours to their mean
  int axis = 0;      // the channel that most of the error lies along
};

// The count-weighted sums of a run of entries' channels and of their squares: what a
// box's error and the error of each half of a split are computed from.
struct Moments {
  std::array<double, 3> sum{0, 0, 0};
  std::array<double, 3> squares{0, 0, 0};
  double count = 0;

  void add(const Entry& entry) {
    const auto n = static_cast<double>(entry.count);
    for (int c = 0; c < 3; ++c) {
      const double v = entry.colour[c];
      sum[c] += v * n;
      squares[c] += v * v * n;
    }
    count += n;
  }
  // What is left of `total` without these.
  Moments restOf(const Moments& total) const {
    Moments rest;
    for (int c = 0; c < 3; ++c) {
      rest.sum[c] = total.sum[c] - sum[c];
      rest.squares[c] = total.squares[c] - squares[c];
    }
    rest.count = total.count - count;
    return rest;
  }
  // The squared distance of the colours to their mean along channel `c`; `count` > 0.
  double error(int c) const { return squares[c] - sum[c] * sum[c] / count; }
};

Moments momentsOf(const std::vector<Entry>& entries, const Box& box) {
  Moments moments;
  for (std::size_t i = box.begin; i < box.end; ++i) moments.add(entries[i]);
  return moments;
}

void measure(const std::vector<Entry>& entries, Box& box) {
  const Moments moments = momentsOf(entries, box);
  box.error = 0;
  double widest = -1;
  for (int c = 0; c < 3; ++c) {
    const double error = moments.error(c);
    box.error += error;
    if (error > widest) {
      widest = error;
      box.axis = c;
    }
  }
}

// Where to split a box sorted along `axis` so that the two halves hold the least error:
// the first entry of the second half, always at a change of the channel's value. The
// box's end when it holds one value only.
std::size_t bestSplit(const std::vector<Entry>& entries, const Box& box) {
  const Moments total = momentsOf(entries, box);
  Moments first;
  std::size_t best = box.end;
  double bestError = 0;
  for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
    first.add(entries[i]);
    if (entries[i + 1].colour[box.axis] == entries[i].colour[box.axis]) continue;
    const Moments second = first.restOf(total);
    double error = 0;
    for (int c = 0; c < 3; ++c) {
      error += first.error(c);
      error += second.error(c);
    }
    if (best == box.end || error < bestError) {
      best = i + 1;
      bestError = error;
    }
  }
  return best;
}

std::uint32_t packed(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

Rgb unpacked(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// giflib's output function; the sink keeps why a write failed, which giflib itself only
// calls "Write failed (disk full?)".
int writeToSink(GifFileType* file, const GifByteType* bytes, int length) {
  auto* sink = static_cast<WriteSink*>(file->UserData);
  errno = 0;
  const std::size_t written = std::fwrite(bytes, 1, static_cast<std::size_t>(length), sink->stream);
  if (written < static_cast<std::size_t>(length) && sink->error == 0) sink->error = errno != 0 ? errno : EIO;
  return static_cast<int>(written);
}

std::string giflibError(const char* what, int code) {
  const char* text = GifErrorString(code);
  return std::string("cannot write the GIF (") + what + "): " + (text ? text : "unknown giflib error");
}

}  // namespace

void Histogram::add(const std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) ++counts_[packed(&rgba[i])];
}

std::vector<Rgb> Histogram::palette() const {
  std::vector<Entry> entries;
  entries.reserve(counts_.size());
  for (const auto& [colour, count] : counts_) entries.push_back({unpacked(colour), count});
  // A fixed order, so that the same frames always give the same palette.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.colour < b.colour; });
  std::vector<Rgb> palette;
  if (entries.size() <= 256) {
    for (const Entry& e : entries) palette.push_back(e.colour);
    return palette;
  }

  std::vector<Box> boxes{{0, entries.size()}};
  measure(entries, boxes[0]);
  while (boxes.size() < 256) {
    // The box of most error is split where its two halves hold the least, along the
    // channel of most error; a box of one colour holds none.
    auto worst = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.error < b.error; });
    if (worst->error <= 0) break;
    const int axis = worst->axis;
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(worst->begin),
              entries.begin() + static_cast<std::ptrdiff_t>(worst->end),
              [axis](const Entry& a, const Entry& b) { return a.colour[axis] < b.colour[axis]; });
    const std::size_t split = bestSplit(entries, *worst);
    if (split == worst->end) {
      // All along one value of the channel: the error lies along the others.
      worst->axis = (axis + 1) % 3;
      continue;
    }
    Box second{split, worst->end};
    worst->end = split;
    measure(entries, *worst);
    measure(entries, second);
    boxes.push_back(second);
  }
  for (const Box& box : boxes) {
    std::array<std::uint64_t, 3> sum{0, 0, 0};
    std::uint64_t count = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      for (int c = 0; c < 3; ++c) sum[c] += std::uint64_t{entries[i].colour[c]} * entries[i].count;
      count += entries[i].count;
    }
    Rgb mean{};
    for (int c = 0; c < 3; ++c) mean[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    palette.push_back(mean);
  }
  return palette;
}

std::size_t nearestIndex(const std::vector<Rgb>& palette, const Rgb& colour) {
  std::size_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    int d = 0;
    for (int c = 0; c < 3; ++c) {
      const int diff = int{palette[i][c]} - int{colour[c]};
      d += diff * diff;
    }
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

std::unique_ptr<Writer> Writer::open(std::FILE* stream, int width, int height, std::vector<Rgb> palette,
                                     std::string& error, const std::string& name) {
  if (palette.empty() || palette.size() > 256) {
    error = "cannot write the GIF: a palette of " + std::to_string(palette.size()) + " colours";
    return nullptr;
  }
  std::unique_ptr<Writer> writer(new Writer);
  writer->sink_.stream = stream;
  writer->name_ = name;
  int code = 0;
  GifFileType* file = EGifOpen(&writer->sink_, writeToSink, &code);
  if (file == nullptr) {
    error = giflibError("open", code);
    return nullptr;
  }
  EGifSetGifVersion(file, true);
  writer->file_ = file;
  writer->width_ = width;
  writer->height_ = height;
  writer->palette_ = std::move(palette);
  return writer;
}

Writer::~Writer() {
  if (file_ != nullptr) {
    int code = 0;
    EGifCloseFile(static_cast<GifFileType*>(file_), &code);
  }
}

std::uint8_t Writer::indexOf(std::uint32_t rgb) {
  const auto found = nearest_.find(rgb);
  if (found != nearest_.end()) return found->second;
  const auto index = static_cast<std::uint8_t>(nearestIndex(palette_, unpacked(rgb)));
  nearest_.emplace(rgb, index);
  return index;
}

bool Writer::addFrame(const std::vector<std::uint8_t>& rgba, int delay, std::string& error) {
  const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (rgba.size() != pixels * 4) {
    error = "a frame of the wrong size";
    return false;
  }
  auto* file = static_cast<GifFileType*>(file_);
  if (!hasPending_ && !hasShown_) {
    // giflib wants a power of two of entries; the unused ones stay black.
    int size = 2;
    while (size < static_cast<int>(palette_.size())) size *= 2;
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    if (map == nullptr) {
      error = "cannot write the GIF: out of memory";
      return false;
    }
    for (int i = 0; i < size; ++i) {
      const Rgb c = i < static_cast<int>(palette_.size()) ? palette_[static_cast<std::size_t>(i)] : Rgb{0, 0, 0};
      map->Colors[i] = {c[0], c[1], c[2]};
    }
    const int bits = GifBitSize(size);
    const bool ok = EGifPutScreenDesc(file, width_, height_, bits, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    if (!ok) {
      error = failure("screen", file->Error);
      return false;
    }
    // Loop for ever: the NETSCAPE2.0 application block with a count of 0.
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(file, sizeof kApplication, kApplication) != GIF_OK ||
        EGifPutExtensionBlock(file, sizeof kLoop, kLoop) != GIF_OK || EGifPutExtensionTrailer(file) != GIF_OK) {
      error = failure("loop", file->Error);
      return false;
    }
  }
  if (hasPending_ && !writePending(pendingDelay_, error)) return false;
  pending_.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) pending_[i] = indexOf(packed(&rgba[i * 4]));
  pendingDelay_ = delay;
  hasPending_ = true;
  return true;
}

bool Writer::writePending(int delay, std::string& error) {
  auto* file = static_cast<GifFileType*>(file_);
  // The rectangle that differs from what is shown; all of it for the first frame. An
  // unchanged frame still needs a pixel to carry its delay.
  int left = 0;
  int top = 0;
  int right = width_ - 1;
  int bottom = height_ - 1;
  if (hasShown_) {
    left = width_;
    top = height_;
    right = -1;
    bottom = -1;
    for (int y = 0; y < height_; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
      for (int x = 0; x < width_; ++x) {
        if (pending_[row + static_cast<std::size_t>(x)] == shown_[row + static_cast<std::size_t>(x)]) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (right < 0) left = right = top = bottom = 0;
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = std::clamp(delay, 0, kMaxDelay);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK ||
      EGifPutImageDesc(file, left, top, right - left + 1, bottom - top + 1, false, nullptr) != GIF_OK) {
    error = failure("frame", file->Error);
    return false;
  }
  for (int y = top; y <= bottom; ++y) {
    GifPixelType* row = pending_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + left;
    if (EGifPutLine(file, row, right - left + 1) != GIF_OK) {
      error = failure("rows", file->Error);
      return false;
    }
  }
  shown_.swap(pending_);
  hasShown_ = true;
  hasPending_ = false;
  return true;
}

std::string Writer::failure(const char* what, int code) const {
  if (sink_.error != 0) return "cannot write " + name_ + ": " + std::strerror(sink_.error);
  return giflibError(what, code);
}

bool Writer::finish(int lastDelay, std::string& error) {
  if (!hasPending_) {
    error = "no frame to write";
    return false;
  }
  if (!writePending(lastDelay, error)) return false;
  int code = 0;
  auto* file = static_cast<GifFileType*>(file_);
  file_ = nullptr;
  if (EGifCloseFile(file, &code) != GIF_OK) {
    error = failure("close", code);
    return false;
  }
  return true;
}

}  // namespace gif
