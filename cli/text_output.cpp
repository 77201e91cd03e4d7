/*
 * Collects what std::cout and std::cerr print and writes it to descriptors 1 and 2 in large
 * pieces. overflow(), xsputn() and sync() reach the descriptor through drain(), which records the
 * first failure or stop signal; from then on the buffers accept no more text. finish() flushes
 * both streams and turns a recorded output error into the exit status.
 */
#include "cli/text_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "cli/fd_write.h"

namespace {

// Standard output is written out this much at a time.
constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

TextOutput* installed = nullptr;

}  // namespace

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd) { buffer_.reserve(kBufferBytes); }

DescriptorBuffer::~DescriptorBuffer() { drain(); }

bool DescriptorBuffer::drain() {
  if (error_ != 0 || stopSignal_ != 0) {
    buffer_.clear();
    return false;
  }
  if (buffer_.empty()) return true;
  int signal = 0;
  const WriteEnd end = writeUnlessStopped(fd_, buffer_, stopFd_, signal);
  // Dropped whatever the outcome, so that a later flush or the destructor does not send a failed
  // piece again.
  buffer_.clear();
  // error_ is also the failure flag, so an errno of 0 becomes EIO; left at 0, later calls would
  // carry on writing.
  if (end == WriteEnd::kFailed) error_ = errno != 0 ? errno : EIO;
  if (end == WriteEnd::kStopped) stopSignal_ = signal;
  return end == WriteEnd::kWritten;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  // An eof argument only asks for a flush; not_eof() keeps success from being returned as eof,
  // which means failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return drain() ? traits_type::not_eof(c) : traits_type::eof();
  buffer_ += traits_type::to_char_type(c);
  if (buffer_.size() >= kBufferBytes && !drain()) return traits_type::eof();
  return error_ != 0 || stopSignal_ != 0 ? traits_type::eof() : c;
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  if (error_ != 0 || stopSignal_ != 0) return 0;
  buffer_.append(s, static_cast<std::size_t>(n));
  if (buffer_.size() >= kBufferBytes && !drain()) return 0;
  return n;
}

int DescriptorBuffer::sync() { return drain() ? 0 : -1; }

TextOutput::TextOutput() : out_(1), err_(2) {
  // Text still in the old buffers has to leave first, or it would come out after text written
  // through the new ones.
  std::cout.flush();
  std::cerr.flush();
  oldOut_ = std::cout.rdbuf(&out_);
  oldErr_ = std::cerr.rdbuf(&err_);
  installed = this;
}

TextOutput::~TextOutput() {
  std::cout.flush();
  std::cerr.flush();
  std::cout.rdbuf(oldOut_);
  std::cerr.rdbuf(oldErr_);
  installed = nullptr;
}

TextOutput* TextOutput::current() { return installed; }

void TextOutput::stopOn(int signalFd) {
  out_.stopOn(signalFd);
  err_.stopOn(signalFd);
}

int TextOutput::finish(int status) {
  std::cout.flush();
  std::cerr.flush();
  if (out_.error() != 0 && !reported_) {
    reported_ = true;
    std::cerr << "mahjong-replay: cannot write the output: " << std::strerror(out_.error()) << std::endl;
    if (status < 1) status = 1;
  }
  // The parent of several logs reads this instead of output it cannot trust.
  const char* worker = std::getenv(kWorkerVariable);
  // Unset gives -1 and a non-number 0; both fail the test for a channel above 2.
  const int channel = worker != nullptr ? std::atoi(worker) : -1;
  const int lost = out_.error() != 0 ? out_.error() : err_.error();
  if (channel > 2 && lost != 0 && !told_) {
    told_ = true;
    writeAll(channel, std::to_string(::getpid()) + ' ' + std::to_string(lost) + '\n');
  }
  return status;
}

int afterOutput(int status) {
  if (TextOutput* output = TextOutput::current()) return output->finish(status);
  if (std::cout.flush()) return status;
  std::cerr << "mahjong-replay: cannot write the output: " << std::strerror(errno) << std::endl;
  // A status of 0 becomes 1, while 2 stays 2.
  return status > 1 ? status : 1;
}
