/*
 * Saves the sums as a small JSON object of whole numbers and reads such objects back, so that runs
 * over separate logs can be added without rounding. Reading goes in three steps: Reader parses the
 * text into a tree of Value, readOne takes the fields out through Fields and checks that they fit
 * together, and readPartial adds up as many partials as the text holds. A failure at any step
 * returns false with its reason in `problem`, and the caller's sums are changed only once the
 * whole text has been accepted.
 */
#include "stats/partial.h"

#include <limits>
#include <utility>

#include "stats/figures.h"

namespace stats {

namespace {

std::string wideText(Wide value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  // The magnitude as unsigned, so that the least value has one too.
  UWide magnitude = negative ? -static_cast<UWide>(value) : static_cast<UWide>(value);
  std::string digits;
  // Digits come out last first and are put in front: 305 gives "5", "05", "305". Zero would give
  // no digit at all, hence the early return.
  while (magnitude > 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  }
  return negative ? "-" + digits : digits;
}

// readOne compares both of these exactly, so a change to either makes it refuse partials written
// before.
constexpr std::string_view kPartialFormat = "mahjong-replay stats partial";
constexpr int kPartialVersion = 1;

// Starts with a comma because it continues an object that already has a field. The three suffixes
// are the ones Fields::moments looks for.
std::string momentsJson(std::string_view name, const Moments& m) {
  const std::string key(name);
  return ",\"" + key + "_n\":" + std::to_string(m.n) + ",\"" + key + "_sum\":" + wideText(m.sum) + ",\"" + key +
         "_squares\":" + wideText(m.squares);
}

// The few shapes a partial holds: objects, arrays, integers and strings.
struct Value {
  // Tells which of the members below is filled; only objects use `keys` and `members`, where the
  // same index joins a name to its value.
  enum Kind { kObject, kArray, kInteger, kString } kind = kInteger;
  Wide integer = 0;
  std::string string;
  // An object's fields as two parallel lists: a vector of pairs holding Value would need
  // Value complete where it is declared, which Clang's library checks refuse.
  std::vector<std::string> keys;
  std::vector<Value> members;
  std::vector<Value> items;

  // Gives the first field of that name. A repeated one stays in the lists, where Fields::allUsed
  // notices it by the count. The pointer holds as long as the object is not changed.
  const Value* member(std::string_view name) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == name) return &members[i];
    }
    return nullptr;
  }
};

// A recursive descent parser for the part of JSON that partials use: fractions, escapes, true,
// false and null are refused. It reads forward through one position, so several values in a row
// can be taken by calling read until atEnd. The text is viewed, not copied, and must outlive the
// reader.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // True at the end of the text (blanks aside).
  bool atEnd() {
    blanks();
    return at_ == text_.size();
  }
  // The next value of the text.
  bool read(Value& value, std::string& problem) {
    if (!parse(value, 0)) {
      // Positions are given from 1 and over the whole text, also when the fault lies in a later
      // partial.
      problem = problem_ + " at byte " + std::to_string(at_ + 1);
      return false;
    }
    return true;
  }

 private:
  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  // "NAME" and what is wrong with it, appended piece by piece: GCC 12 at -O3 takes
  // "literal" + std::string for an overlapping copy (a false -Wrestrict).
  static std::string named(std::string_view name, std::string_view what) {
    std::string out(1, '"');
    out += name;
    out += '"';
    out += what;
    return out;
  }
  // Returns false so that a caller can record the reason and leave in one statement. Outer levels
  // pass the false on without a reason of their own, so the innermost message is kept.
  bool fail(std::string why) {
    problem_ = std::move(why);
    return false;
  }
  bool parse(Value& value, int depth) {
    // Bounds the recursion, so deeply nested input ends in a message and not in an exhausted
    // stack. A partial itself reaches depth 4: the object, the seats, a seat, its placements, a
    // count.
    if (depth > 8) return fail("nested too deep");
    blanks();
    if (at_ >= text_.size()) return fail("unexpected end");
    const char c = text_[at_];
    if (c == '{') {
      value.kind = Value::kObject;
      ++at_;
      blanks();
      // The comma operator steps past the closing bracket and then returns true. The empty object
      // needs this case because the loop insists on a name first.
      if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
      for (;;) {
        blanks();
        std::string key;
        if (!string(key)) return false;
        blanks();
        if (at_ >= text_.size() || text_[at_] != ':') return fail("':' expected");
        ++at_;
        Value member;
        if (!parse(member, depth + 1)) return false;
        value.keys.push_back(std::move(key));
        value.members.push_back(std::move(member));
        blanks();
        // A comma must be followed by another field: the loop goes back to string(), which refuses
        // a closing bracket there.
        if (at_ < text_.size() && text_[at_] == ',') {
          ++at_;
          continue;
        }
        if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
        return fail("',' or '}' expected");
      }
    }
    if (c == '[') {
      value.kind = Value::kArray;
      ++at_;
      blanks();
      if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
      for (;;) {
        Value item;
        if (!parse(item, depth + 1)) return false;
        value.items.push_back(std::move(item));
        blanks();
        if (at_ < text_.size() && text_[at_] == ',') {
          ++at_;
          continue;
        }
        if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
        return fail("',' or ']' expected");
      }
    }
    if (c == '"') {
      value.kind = Value::kString;
      return string(value.string);
    }
    value.kind = Value::kInteger;
    const bool negative = c == '-';
    if (negative) ++at_;
    const std::size_t start = at_;
    UWide magnitude = 0;
    constexpr auto kMost = static_cast<UWide>(std::numeric_limits<std::uint64_t>::max()) << 62;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      magnitude = magnitude * 10 + static_cast<unsigned>(text_[at_] - '0');
      if (magnitude > kMost) return fail("number too large");
      ++at_;
    }
    // Whatever starts no other kind of value ends up here, such as a letter or a minus sign
    // without digits.
    if (at_ == start) return fail("a value expected");
    // "0" is taken and "07" is not. Digits are read up to the first other character, so in "1.5"
    // the value ends at the point and the enclosing object or array then reports that a comma or
    // bracket was expected.
    if (at_ - start > 1 && text_[start] == '0') return fail("a number with a leading zero");
    value.integer = negative ? -static_cast<Wide>(magnitude) : static_cast<Wide>(magnitude);
    return true;
  }
  bool string(std::string& out) {
    if (at_ >= text_.size() || text_[at_] != '"') return fail("'\"' expected");
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      // The bytes are taken as they stand, with no decoding, so anything JSON would have to escape
      // is refused. The cast keeps the bytes of UTF-8 text, negative where char is signed, from
      // passing for control characters.
      if (text_[at_] == '\\' || static_cast<unsigned char>(text_[at_]) < 0x20) return fail("an escape in a name");
      out += text_[at_++];
    }
    if (at_ >= text_.size()) return fail("unexpected end");
    ++at_;
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string problem_;
};

// Takes a named whole number of an object: false, with `problem`, when it is missing,
// negative where counts must not be, or not a whole number.
class Fields {
 public:
  // Keeps references, so the object and the string must both outlive it.
  Fields(const Value& object, std::string& problem) : object_(object), problem_(problem) {}
  bool count(std::string_view name, std::uint64_t& out) {
    Wide value = 0;
    if (!integer(name, value)) return false;
    // A parsed integer can be wider than 64 bits; the cast below would silently cut it.
    if (value < 0 || value > static_cast<Wide>(std::numeric_limits<std::uint64_t>::max())) {
      return fail(named(name, " is not a count"));
    }
    out = static_cast<std::uint64_t>(value);
    return true;
  }
  bool integer(std::string_view name, Wide& out) {
    const Value* value = object_.member(name);
    if (value == nullptr) return fail(named(name, " is missing"));
    if (value->kind != Value::kInteger) return fail(named(name, " is not a whole number"));
    out = value->integer;
    // Counts the fields taken, for allUsed. Each name is therefore to be asked for once.
    ++used_;
    return true;
  }
  // The sum may be negative, as scores can be; readOne checks afterwards that the squares are not.
  bool moments(std::string_view name, Moments& out) {
    const std::string key(name);
    return count(key + "_n", out.n) && integer(key + "_sum", out.sum) && integer(key + "_squares", out.squares);
  }
  // Every member was taken: a partial with unknown fields is another kind of partial.
  bool allUsed(std::size_t others) {
    // `others` is the number of members the caller looked up itself: two at the top, "format" and
    // "seats", and one in a seat, "placements". A seat thus has 14 + 1 = 15 members, and a
    // sixteenth, unknown or repeated, breaks the equality.
    if (used_ + others != object_.members.size()) return fail("unknown or repeated fields");
    return true;
  }
  // "NAME" and what is wrong with it, appended piece by piece: GCC 12 at -O3 takes
  // "literal" + std::string for an overlapping copy (a false -Wrestrict).
  static std::string named(std::string_view name, std::string_view what) {
    std::string out(1, '"');
    out += name;
    out += '"';
    out += what;
    return out;
  }
  bool fail(std::string why) {
    problem_ = std::move(why);
    return false;
  }

 private:
  const Value& object_;
  std::string& problem_;
  std::size_t used_ = 0;
};

}  // namespace

// The field names must match those readOne asks for, and a field added on one side alone makes
// reading fail. The final newline lets outputs be joined end to end into one text for readPartial.
std::string partial(const Sums& sums) {
  std::string out = "{\"format\":\"" + std::string(kPartialFormat) + "\",\"version\":" + std::to_string(kPartialVersion) +
                    ",\"files\":" + std::to_string(sums.files) + ",\"games\":" + std::to_string(sums.games) +
                    ",\"hands\":" + std::to_string(sums.hands) + ",\"drawn\":" + std::to_string(sums.drawn) +
                    ",\"seats\":[";
  for (std::size_t s = 0; s < 4; ++s) {
    const SeatSums& seat = sums.seats[s];
    out += (s ? ",\n" : "\n") + std::string("{\"wins\":") + std::to_string(seat.wins) +
           ",\"self_drawn\":" + std::to_string(seat.selfDrawn) + ",\"won_hands\":" + std::to_string(seat.wonHands) +
           ",\"self_drawn_hands\":" + std::to_string(seat.selfDrawnHands) +
           ",\"deal_ins\":" + std::to_string(seat.dealIns) + ",\"ready\":" + std::to_string(seat.ready) +
           ",\"dealer_hands\":" + std::to_string(seat.dealerHands) +
           ",\"dealer_repeats\":" + std::to_string(seat.dealerRepeats) + momentsJson("tai", seat.tai) +
           momentsJson("score", seat.score) + ",\"placements\":[";
    for (std::size_t r = 0; r < 4; ++r) {
      if (r) out += ',';
      out += std::to_string(seat.placements[r]);
    }
    out += "]}";
  }
  return out + "\n]}\n";
}

namespace {

// Fills `part` as it goes, so after a false it may be half filled and is to be thrown away.
bool readOne(const Value& root, Sums& part, std::string& problem) {
  if (root.kind != Value::kObject) return problem = "not a JSON object", false;
  const Value* format = root.member("format");
  // Checked before the other fields, so that some other JSON object is named as such and not
  // reported for a missing number.
  if (format == nullptr || format->kind != Value::kString || format->string != kPartialFormat) {
    return problem = "not a --stats --format partial output", false;
  }
  Fields top(root, problem);
  Wide version = 0;
  if (!top.integer("version", version)) return false;
  if (version != kPartialVersion) {
    return problem = "a partial of version " + wideText(version) + ", this program reads version " +
                     std::to_string(kPartialVersion),
           false;
  }
  if (!top.count("files", part.files) || !top.count("games", part.games) || !top.count("hands", part.hands) ||
      !top.count("drawn", part.drawn)) {
    return false;
  }
  const Value* seats = root.member("seats");
  if (seats == nullptr || seats->kind != Value::kArray || seats->items.size() != 4) {
    return problem = "\"seats\" is not an array of four seats", false;
  }
  if (!top.allUsed(2)) return false;
  for (std::size_t s = 0; s < 4; ++s) {
    const Value& object = seats->items[s];
    if (object.kind != Value::kObject) return problem = "a seat is not an object", false;
    Fields f(object, problem);
    SeatSums& seat = part.seats[s];
    if (!f.count("wins", seat.wins) || !f.count("self_drawn", seat.selfDrawn) || !f.count("won_hands", seat.wonHands) ||
        !f.count("self_drawn_hands", seat.selfDrawnHands) || !f.count("deal_ins", seat.dealIns) ||
        !f.count("ready", seat.ready) || !f.count("dealer_hands", seat.dealerHands) ||
        !f.count("dealer_repeats", seat.dealerRepeats) || !f.moments("tai", seat.tai) ||
        !f.moments("score", seat.score)) {
      return false;
    }
    const Value* placements = object.member("placements");
    if (placements == nullptr || placements->kind != Value::kArray || placements->items.size() != 4) {
      return problem = "\"placements\" is not an array of four counts", false;
    }
    std::uint64_t games = 0;
    for (std::size_t r = 0; r < 4; ++r) {
      const Value& c = placements->items[r];
      // Held to the number of games, which also makes the cast below fit.
      if (c.kind != Value::kInteger || c.integer < 0 || c.integer > static_cast<Wide>(part.games)) {
        return problem = "\"placements\" is not an array of four counts", false;
      }
      seat.placements[r] = static_cast<std::uint64_t>(c.integer);
      // Each game puts the seat in one place, so the four counts must add up to the games: 2, 1, 0
      // and 1 for four games.
      games += seat.placements[r];
    }
    if (!f.allUsed(1)) return false;
    // Sums that no run could give: each hand counted at most once, a game in one place.
    if (games != part.games || seat.wonHands > part.hands || seat.selfDrawnHands > seat.wonHands ||
        seat.dealIns > part.hands || seat.ready > part.hands || seat.dealerRepeats > seat.dealerHands ||
        seat.score.n != part.hands || seat.tai.squares < 0 || seat.score.squares < 0) {
      return problem = "the sums of seat " + std::to_string(s) + " do not fit together", false;
    }
  }
  if (part.drawn > part.hands) return problem = "more drawn hands than hands", false;
  return true;
}

}  // namespace

bool readPartial(std::string_view text, Sums& sums, std::string& problem) {
  Reader reader(text);
  // The partials are added up here first, so that a fault in the third does not leave the first
  // two in the caller's sums.
  Sums all;
  std::size_t count = 0;
  while (!reader.atEnd()) {
    Value root;
    Sums part;
    if (!reader.read(root, problem) || !readOne(root, part, problem)) {
      // `count` holds the partials already accepted, so the failing one is the next. A fault in
      // the first gets no number, since it may be the only one.
      if (count > 0) problem = "partial " + std::to_string(count + 1) + ": " + problem;
      return false;
    }
    add(all, part);
    ++count;
  }
  // Empty or blank text is an error, not a set of zero sums.
  if (count == 0) return problem = "no partial in it", false;
  add(sums, all);
  return true;
}

}  // namespace stats
