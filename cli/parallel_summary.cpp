#include "cli/parallel_summary.h"

#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

#include "cli/parallel_mode.h"
#include "cli/parallel_runs.h"
#include "replay/subject.h"
#include "texts/headless.h"

namespace {

using parallel::Output;
using parallel::Tag;

// The summary stream: each flushed piece goes to the output as standard output (the
// engine flushes after every summary line).
class SummaryBuffer : public std::streambuf {
 public:
  explicit SummaryBuffer(Output& out) : out_(out) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    out_.write(parallel::kOut, pending_);
    pending_.clear();
    return 0;
  }

 private:
  Output& out_;
  std::string pending_;
};

// The summary lines (decoded when `utf8`) as standard output, the messages as standard
// error.
class SummaryRoute : public parallel::Route {
 public:
  SummaryRoute(Subject& subject, Output& out, bool utf8) : subject_(subject), buffer_(out), stream_(&buffer_) {
    if (utf8) decoded_ = std::make_unique<Utf8Lines>(stream_);
    subject.setSummaryStream(decoded_ ? decoded_->stream() : stream_);
    subject.setMessageSink([&out](const std::string& text) { out.write(parallel::kErr, text + '\n'); });
  }
  ~SummaryRoute() override {
    decoded_.reset();
    stream_.flush();
    subject_.setSummaryStream(std::cout);
    subject_.setMessageSink({});
  }
  SummaryRoute(const SummaryRoute&) = delete;
  SummaryRoute& operator=(const SummaryRoute&) = delete;

 private:
  Subject& subject_;
  SummaryBuffer buffer_;
  std::ostream stream_;
  std::unique_ptr<Utf8Lines> decoded_;
};

class SummaryMode : public parallel::Mode {
 public:
  explicit SummaryMode(bool utf8) : utf8_(utf8) {}

  std::unique_ptr<parallel::Route> route(Subject& subject, Output& out) const override {
    return std::make_unique<SummaryRoute>(subject, out, utf8_);
  }
  void take(Tag tag, std::string_view bytes, bool live) override {
    // Standard output is flushed before a piece of standard error, so that the two keep
    // their order where they go to one file; this process's own lines go on at once.
    if (tag == parallel::kErr) std::cout.flush();
    std::ostream& to = tag == parallel::kOut ? std::cout : std::cerr;
    to.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (live || tag == parallel::kErr) to.flush();
  }
  void takeEnd(const parallel::RangeEnd&) override { std::cout.flush(); }
  int finish(const parallel::Ending& ending) override {
    if (ending.stopped) return 1;
    if (!ending.problem.empty()) {
      std::cout.flush();
      std::cerr << "mahjong-replay: " << ending.problem << std::endl;
      return 1;
    }
    // The message of a file changed on disk came with the range's output.
    return ending.changed ? 1 : 0;
  }

 private:
  bool utf8_;
};

}  // namespace

std::optional<int> parallelSummary(const std::string& log, bool utf8, unsigned jobs) {
  SummaryMode mode(utf8);
  return parallel::runInRanges(log, jobs, mode);
}
