#pragma once
// Standard output and standard error of the text modes (--summary, --script, --check,
// --audit, --results, --stats, --review), written by this program itself rather than through stdio: the
// reason of the first write that failed is kept (errno is long gone by the time a mode
// ends, and a stream that failed writes nothing more), and a write that waits for a
// reader who stops reading gives way to SIGINT or SIGTERM where the mode takes them
// from a signalfd.

#include <cstddef>
#include <streambuf>
#include <string>

// A buffered stream buffer over a file descriptor. Once a write has failed or been
// stopped, what comes after is dropped and the stream using it goes bad.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd);
  ~DescriptorBuffer() override;
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  // A signalfd whose signals end a write that waits (-1: none, a write just waits).
  void stopOn(int signalFd) { stopFd_ = signalFd; }
  // The errno of the first write that failed; 0 while none has.
  int error() const { return error_; }
  // The signal that ended a waiting write; 0 while none has.
  int stopSignal() const { return stopSignal_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool drain();

  int fd_;
  int stopFd_ = -1;
  int error_ = 0;
  int stopSignal_ = 0;
  std::string buffer_;
};

// Puts DescriptorBuffers under std::cout and std::cerr for its lifetime (flushed, and the
// old buffers back, at its end). One at a time; current() is the one in place, or null.
class TextOutput {
 public:
  TextOutput();
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  static TextOutput* current();
  DescriptorBuffer& out() { return out_; }
  DescriptorBuffer& err() { return err_; }
  // Both streams end their waiting writes at the signals read from `signalFd`.
  void stopOn(int signalFd);

  // The mode's exit status once its output has been flushed: when standard output could
  // not all be written, "mahjong-replay: cannot write the output: REASON" (once) and at
  // least 1. Inside a worker of several logs, output or messages that could not be kept
  // are also told to the parent (the worker's standard error may be the file that failed).
  int finish(int status);

 private:
  DescriptorBuffer out_;
  DescriptorBuffer err_;
  std::streambuf* oldOut_;
  std::streambuf* oldErr_;
  bool reported_ = false;
  bool told_ = false;
};

// A mode's status once its output is flushed, as TextOutput::finish gives it: output
// that could not all be written (a full disk, a reader gone) is a failure, never 0.
int afterOutput(int status);

// Set in a worker's environment by the parent of several logs: the descriptor on which
// the worker tells it that its output could not be kept ("PID ERRNO\n").
inline constexpr const char* kWorkerVariable = "MAHJONG_REPLAY_WORKER";
