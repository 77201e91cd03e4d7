#pragma once
// The log's keywords, as the Big5 bytes they are matched by. Matching is byte for byte.

#include <string_view>

namespace words {

// Action words (field 2 of an action record).
inline constexpr std::string_view kReady = "\xC5\xA5";                   // 聽
inline constexpr std::string_view kDraw = "\xBA\x4E";                    // 摸
inline constexpr std::string_view kDiscard = "\xA5\xE1";                 // 丟
inline constexpr std::string_view kChow = "\xA6\x59";                    // 吃
inline constexpr std::string_view kPong = "\xB8\x49";                    // 碰
inline constexpr std::string_view kKong = "\xBA\x62";                    // 槓
inline constexpr std::string_view kAddedKong = "\xA5\x5B\xBA\x62";       // 加槓
inline constexpr std::string_view kConcealedKong = "\xB7\x74\xBA\x62";   // 暗槓
inline constexpr std::string_view kWin = "\xAD\x4A";                     // 胡
inline constexpr std::string_view kSelfDrawnWin = "\xA6\xDB\xBA\x4E";    // 自摸

// Line kinds and records.
inline constexpr std::string_view kWind = "\xAD\xB7";                    // 風
inline constexpr std::string_view kTai = "\xA5\x78";                     // 台
inline constexpr std::string_view kDrawnHand = "\xAC\x79\xA7\xBD";      // 流局
inline constexpr std::string_view kScore = "score";
// A header's wind text that, with a run count of 0, starts a new game within a log.
inline constexpr std::string_view kFirstHandWind = "\xAA\x46\xAD\xB7\xAA\x46";  // 東風東

// Scoring text and the summary line.
inline constexpr std::string_view kDealer = "\xB2\xF8\xAE\x61";                         // 莊家
inline constexpr std::string_view kDealerRun = "\xB2\xF8\xAE\x61\x20\xB3\x73";          // 莊家 連
inline constexpr std::string_view kPull = "\xA9\xD4";                                   // 拉
inline constexpr std::string_view kDealerMark = "\xB2\xF8";                             // 莊
inline constexpr std::string_view kDealerMarkRun = "\xB2\xF8\x78";                      // 莊x
inline constexpr std::string_view kHandPrefix = "\xB2\xC4";                             // 第
inline constexpr std::string_view kHandSuffix = "\xB3\xF5\x20\x20";                     // 場 + 2 spaces
inline constexpr std::string_view kSeatPrefix = "\x20\x20\x70";                         // "  p"
inline constexpr std::string_view kTaiPrefix = "\x20\x20\xA5\x78\xBC\xC6\x3A";          // "  台數:"

}  // namespace words
