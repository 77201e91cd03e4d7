/*
 * Takes a picture run from its command line to RGBA pixels, and moves the replay engine to the
 * positions that are painted. PictureSession keeps what its steps share, so their order counts:
 * parseArguments fills `options`, openOutput settles `target`, loadLog makes `subject`,
 * openOffscreen makes the context, and picture needs the last two. A step that returns an empty
 * string or nullopt lets the run go on; otherwise the caller gets the problem's text or the exit
 * status. The free functions below hold no session state and work on the Subject or context they
 * are handed.
 */
#include "cli/picture_session.h"

#include <GL/gl.h>

#include <iostream>
#include <algorithm>
#include <ostream>

#include "cli/caption.h"
#include "cli/check.h"
#include "player/player.h"
#include "draw/canvas.h"
#include "draw/cue_facts.h"
#include "draw/pictures.h"
#include "draw/table_view.h"
#include "gl/gl_canvas.h"
#include "gl/offscreen.h"
#include "gl/texture_app.h"
#include "replay/hand_setup.h"
#include "replay/subject.h"
#include "tiles/text.h"
#include "tiles/tiles.h"

bool parseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  if (!text::parseCount(text.substr(0, x), w) || !text::parseCount(text.substr(x + 1), h)) return false;
  if (w < 1 || h < 1 || w > OffscreenContext::kMaxSide || h > OffscreenContext::kMaxSide) return false;
  // Both outputs are written only once both sides have passed, so a refused size leaves the
  // caller's defaults as they were.
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool endsInExtension(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  // Only the tail is lowered, so `extension` itself must come in lower case: "OUT.PNG" matches
  // ".png", but nothing would match ".PNG".
  std::string tail(name.substr(name.size() - extension.size()));
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == extension;
}

std::string missingPicturesProblem() {
  const auto& missing = TextureApp::missingPictureNames();
  if (missing.empty()) return {};
  const TextureApp::PictureFolder& folder = TextureApp::pictureFolder();
  const std::string count = std::to_string(missing.size()) + " of " + std::to_string(pictures::kCount);
  // A folder that was found means that files in it failed to load; otherwise the message lists
  // each place searched, with the first picture's name as the file looked for.
  if (folder.found) return count + " pictures did not load from " + folder.path;
  std::string searched;
  for (const std::string& place : folder.searched) searched += (searched.empty() ? "" : ", ") + place;
  return count + " pictures are missing: no " + std::string(pictures::names()[0]) + ".png in " + searched;
}

std::vector<std::uint8_t> paintFrame(const Subject& subject, OffscreenContext& offscreen, bool keepProportions, bool cues) {
  offscreen.makeCurrent();
  const int width = offscreen.width();
  const int height = offscreen.height();
  if (keepProportions) {
    // As the window draws it: the table at its design aspect, centred; the clear still
    // covers the whole picture, so the bars beside it are white.
    const TableRect table = proportionalTable(width, height);
    // OpenGL counts y from the bottom edge while the table's y counts from the top, hence the
    // subtraction. In a picture 600 high, a table at y 20 that is 500 high starts 80 above the
    // bottom.
    glViewport(table.x, height - table.y - table.height, table.width, table.height);
  }
  GlCanvas canvas;
  {
    // The inner block ends the canvas's scope before the pixels are read back below.
    ScopedCanvas scoped(canvas);
    beginFrame(canvas);
    if (cues) {
      drawTable(subject, TableView::defaultCues(), cueFacts(subject), TextureApp::pictures());
    } else {
      drawTable(subject, TableView{}, CueFacts{}, TextureApp::pictures());
    }
  }
  // The table is opaque, as on screen: a cue blended over it must not leave the
  // framebuffer's alpha below one.
  std::vector<std::uint8_t> pixels = offscreen.readPixels();
  // Alpha is the fourth byte of each RGBA pixel: indices 3, 7, 11 and so on.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return pixels;
}

std::ostream& discardedOutput() {
  // A stream without a buffer starts in a bad state, so each insertion fails quietly and writes
  // nothing. It is static so that the returned reference stays valid.
  static std::ostream stream(nullptr);
  return stream;
}

// The values go in as round, turn, line because Cursor compares its fields in that order: {1, 2,
// 50} comes before {1, 3, 10}.
Cursor cursorOf(const Subject& subject) { return {subject.currRound, subject.currTurn, subject.currLine}; }

// setRound already counts as the first step, so the position it leaves is tested before run is
// called. With steps at turns 1, 2, 3, 3, 4, 5 and a range of 3 to 4, three steps reach `frame`
// and the one at turn 5 ends the loop. The subject stays on the step that ended it, which may lie
// past the range; returnTo brings it back.
std::uint32_t replayHand(Subject& subject, std::uint32_t hand, std::uint32_t from, std::uint32_t to,
                         const std::function<bool()>& frame) {
  if (hand >= subject.roundCount) return 0;
  std::uint32_t framed = 0;
  subject.setRound(hand);
  // After a step the cursor's hand and turn are those of the line it read last.
  for (bool stepped = subject.currRound == hand; stepped && subject.currRound == hand; stepped = subject.run()) {
    if (subject.currTurn > to) break;
    if (subject.currTurn >= from) {
      // Counted before the call, so the step at which `frame` asks to stop is included in the
      // result.
      ++framed;
      if (!frame()) break;
    }
  }
  return framed;
}

void returnTo(Subject& subject, const Cursor& cursor, std::uint64_t line) {
  // With no hands, roundCount - 1 below would wrap round to a huge unsigned number.
  if (subject.roundCount == 0) return;
  if (line != 0 && subject.goToLine(line) && cursorOf(subject) == cursor) return;
  // A cursor at the log's end can name a round past the last hand: with 8 hands, round 8 is
  // brought down to 7, and the steps then run on from there.
  subject.setRound(std::min(cursor.round, subject.roundCount - 1));
  // Steps only move the cursor forward: one that passes the wanted place stops there.
  while (cursorOf(subject) < cursor) {
    // Without this break, a cursor that the replay never reaches would keep the loop going for
    // ever.
    if (!subject.run()) break;
  }
}

int PictureSession::badArguments(const std::string& message) const {
  std::cerr << "mahjong-replay " << mode_.name << ": " << message << "\n" << mode_.usage;
  return 2;
}

int PictureSession::failure(const std::string& message) const {
  std::cerr << "mahjong-replay " << mode_.name << ": " << message << "\n";
  return 1;
}

std::string PictureSession::parseArguments(
    int argc, char** argv, std::initializer_list<std::string_view> valueOptions,
    const std::function<std::string(std::string_view option, std::string_view value)>& takeValue,
    const std::function<std::string()>& check) {
  if (argc < 3) return "missing " + std::string(mode_.outName) + " and LOG";
  options.output = argv[2];
  // A name such as "-x.png" is taken for a misplaced option, while "./-x.png" passes; "-" alone
  // means standard output.
  if (options.output.empty() || (options.output[0] == '-' && options.output != "-")) {
    return "the first argument must be " + std::string(mode_.outName) + " (or - for standard output)";
  }
  std::optional<std::string> log;
  bool optionsEnded = false;
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool modeValue = std::find(valueOptions.begin(), valueOptions.end(), arg) != valueOptions.end();
    if (!optionsEnded && (modeValue || arg == "--size")) {
      if (i + 1 >= argc) return std::string(arg) + " needs a value";
      // Moving `i` on consumes the value, so one that begins with '-' is not read as an option on
      // the next round.
      const std::string_view value = argv[++i];
      if (modeValue) {
        if (std::string problem = takeValue(arg, value); !problem.empty()) return problem;
        continue;
      }
      // A flag of its own is needed because width and height hold defaults and cannot show whether
      // --size was given.
      if (options.sizeGiven) return "--size given twice";
      if (!parseSize(value, options.width, options.height)) {
        return "--size needs WxH with sides from 1 to " + std::to_string(OffscreenContext::kMaxSide) + ", not '" +
               text::printable(value) + "'";
      }
      options.sizeGiven = true;
    } else if (!optionsEnded && arg == "--tiles") {
      if (!options.tiles.empty()) return "--tiles given twice";
      // Refusing an empty folder name also keeps the test above sound, since a non-empty `tiles`
      // is what marks the option as given.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return "--tiles needs a folder";
      options.tiles = argv[++i];
    } else if (!optionsEnded && (arg == "--keep-proportions" || arg == "--caption" || arg == "--cues")) {
      // The reference picks the field once, so the test for a repeat and the setting work on the
      // same flag.
      bool& flag = arg == "--caption" ? options.caption : arg == "--cues" ? options.cues : options.keepProportions;
      if (flag) return std::string(arg) + " given twice";
      flag = true;
    } else if (!optionsEnded && arg == "--") {
      // Everything after this is a LOG, even a name that starts with '-' or a second "--".
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + text::printable(arg);
    } else if (log) {
      return "more than one LOG given";
    } else {
      // Being an optional, `log` counts as given even when the argument is an empty string.
      log = std::string(arg);
    }
  }
  if (std::string problem = check(); !problem.empty()) return problem;
  if (!log) return "missing LOG";
  options.log = *log;
  return {};
}

std::optional<int> PictureSession::openOutput() {
  const std::string outName(mode_.outName);
  if (const std::string problem = resolveOutput(options.output, target); !problem.empty()) return failure(problem);
  // This comes before the output is opened, so the log that is to be read cannot be replaced by
  // the picture.
  if (isSameFile(target, options.log)) return badArguments(outName + " is the log " + options.log);
  if (target.kind == OutputTarget::Kind::kReplace && !endsInExtension(options.output, mode_.extension)) {
    return badArguments(outName + " must end in " + std::string(mode_.extension) + ", not '" + options.output + "'");
  }
  // A picture on standard output has it to itself: everything else goes to standard error.
  if (writesToStandardOutput(target)) TextureApp::reportMissingPicturesTo(stderr);

  // Another tileset: a folder that cannot be used is refused before any work.
  if (!options.tiles.empty()) {
    // The folder must be set before preloadPictures starts decoding. The status is 2, as for other
    // bad arguments, but without the usage text.
    if (const std::string problem = TextureApp::useTileFolder(options.tiles); !problem.empty()) {
      std::cerr << "mahjong-replay " << mode_.name << ": --tiles " << problem << "\n";
      return 2;
    }
  }
  // The pictures are decoded while the log loads and the context is made.
  TextureApp::preloadPictures();
  // Made now, so that a folder that takes no new file is known before the work.
  std::string error;
  out = OutputFile::open(target, error);
  if (!out) return failure(error);
  return std::nullopt;
}

std::optional<int> PictureSession::loadLog(bool onDemand, std::string_view nothing) {
  ownedSubject = std::make_unique<Subject>(options.log, Subject::MessageSink{}, GameLog::FindingSink{},
                                          onDemand ? Subject::Indexing::kOnDemand : Subject::Indexing::kWhole);
  subject = ownedSubject.get();
  // Set before any step is played, so that no summary line gets mixed into a picture on standard
  // output.
  if (writesToStandardOutput(target)) subject->setSummaryStream(std::cerr);
  if (!subject->loadProblem().empty()) {
    std::cerr << "mahjong-replay: " << subject->loadProblem() << "\n";
    return 1;
  }
  // A file with no hand that seats the table is no log to paint: read on until one does.
  for (std::uint32_t hand = 0; !seatsTheTable(subject->logs, hand); ++hand) {
    // The next hand is asked for before the loop tests it. If hand 2 is the first that seats the
    // table, this runs for hands 1 and 2 and the loop then ends; a false result means the log has
    // no more.
    if (!subject->ensureHand(hand + 1)) {
      // The plain pointer is cleared along with its owner, so it never points at a destroyed
      // Subject.
      subject = nullptr;
      ownedSubject.reset();  // its index let go before the check reads the file again
      const std::string first = firstCheckFinding(options.log);
      return failure(options.log + " holds no hand: there is " + std::string(nothing) +
                     (first.empty() ? std::string() : " (--check: " + first + ")"));
    }
  }
  return std::nullopt;
}

std::optional<int> PictureSession::openOffscreen() {
  std::string error;
  offscreen = OffscreenContext::create(options.width, options.height, error);
  if (!offscreen) return failure(error);
  // The textures belong to the context made above, and only after they are set up can the missing
  // ones be counted.
  TextureApp::initTextures();
  if (const std::string problem = missingPicturesProblem(); !problem.empty()) return failure(problem);
  // The painter is made only when a caption was asked for; picture() takes a null one as no
  // caption.
  if (options.caption && !(captionPainter = CaptionPainter::create(error))) return failure(error);
  return std::nullopt;
}

std::vector<std::uint8_t> PictureSession::picture(int& height) {
  std::vector<std::uint8_t> pixels = paintFrame(*subject, *offscreen, options.keepProportions, options.cues);
  height = options.height;
  // `height` goes in as the table's height and comes back with the strip added; the width does not
  // change.
  if (captionPainter) captionPainter->addStrip(pixels, options.width, height, captionLines(captionFacts(*subject)));
  return pixels;
}
