// The window in English and in Traditional Chinese: the language chosen for a locale,
// the translation files (every entry translated, its placeholders and key kept), and
// the window under an X server (the test command starts Xvfb) switching between the two
// at once, with the status labels and Pause/Start keeping their texts.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "window/audit_marks.h"
#include "window/hand_list.h"
#include "window/language.h"
#include "window/my_form.h"
#include "window/record_status.h"
#include "window/result_banner.h"
#include "window/standings_panel.h"
#include "window/unseen_panel.h"
#include "replay/subject.h"

namespace {

// An unset variable and an empty one both count as no display, and either X11 or Wayland is
// enough. Only the variables are looked at; no connection is tried. main builds a QApplication
// only when this holds, since its constructor ends the process if it cannot reach a display.
bool haveDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// ---- The language for a locale --------------------------------------------------------

struct LocaleCase {
  // Becomes the last part of the test's name, so it has to be unique in its list and made of
  // letters, digits or underscores.
  const char* name;
  const char* locale;
  const char* language;
};

// GoogleTest finds this by argument lookup and prints the case's name on a failure; without it the
// struct would be shown as raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class LanguageForLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageForLocale, IsChineseForEveryChineseLocaleAndEnglishElse) {
  // The std::string on the left makes this compare characters; two const char pointers would be
  // compared as addresses.
  EXPECT_EQ(languageForLocale(QLocale(QString::fromLatin1(GetParam().locale))).toStdString(), GetParam().language);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageForLocale,
    testing::Values(LocaleCase{"Taiwan", "zh_TW", "zh_TW"}, LocaleCase{"HongKong", "zh_HK", "zh_TW"},
                    LocaleCase{"Mainland", "zh_CN", "zh_TW"}, LocaleCase{"Singapore", "zh_SG", "zh_TW"},
                    LocaleCase{"ChineseAlone", "zh", "zh_TW"}, LocaleCase{"SimplifiedScript", "zh_Hans_CN", "zh_TW"},
                    LocaleCase{"UnitedStates", "en_US", "en"}, LocaleCase{"Britain", "en_GB", "en"},
                    LocaleCase{"French", "fr_FR", "en"}, LocaleCase{"Japanese", "ja_JP", "en"},
                    LocaleCase{"Posix", "C", "en"}),
    [](const testing::TestParamInfo<LocaleCase>& info) { return info.param.name; });

struct ChoiceCase {
  const char* name;
  // The word as it would stand in the settings; the match expected is exact, so "ZH_tw" and "fr"
  // both give kSystem.
  const char* word;
  LanguageChoice choice;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ChoiceFromSettings : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceFromSettings, ReadsTheWordWrittenAndTheSystemForAnyOther) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(choiceFromName(QString::fromUtf8(c.word)), c.choice);
}

INSTANTIATE_TEST_SUITE_P(Words, ChoiceFromSettings,
                         testing::Values(ChoiceCase{"System", "system", LanguageChoice::kSystem},
                                         ChoiceCase{"English", "en", LanguageChoice::kEnglish},
                                         ChoiceCase{"Chinese", "zh_TW", LanguageChoice::kChinese},
                                         ChoiceCase{"Empty", "", LanguageChoice::kSystem},
                                         ChoiceCase{"OtherCase", "ZH_tw", LanguageChoice::kSystem},
                                         ChoiceCase{"UnknownLanguage", "fr", LanguageChoice::kSystem}),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// Ties choiceName and choiceFromName together: a word changed in one of them alone fails here. The
// choices are listed by hand, so a new one has to be added to the loop.
TEST(ChoiceFromSettings, ReadsBackEveryWordWritten) {
  for (LanguageChoice choice : {LanguageChoice::kSystem, LanguageChoice::kEnglish, LanguageChoice::kChinese}) {
    EXPECT_EQ(choiceFromName(choiceName(choice)), choice);
  }
}

// ---- The translation files --------------------------------------------------------------

struct Entry {
  QString context;
  QString source;
  QStringList translations;  // one, or one per plural form
  QString type;              // "unfinished", "vanished", "obsolete" or empty
};

struct TsFile {
  QString language;
  std::vector<Entry> entries;
  // Empty when the file was opened and parsed to its end. Check it before using the entries,
  // because those collected before a parse error stay in the list.
  QString error;
};

// Walks the XML once and relies on the order of its elements: a context's name comes before its
// messages, and a source before its translation. An entry is stored when its translation has been
// read, so a message without a translation element leaves none.
TsFile readTs(const QString& path) {
  TsFile ts;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ts.error = path + ": " + file.errorString();
    return ts;
  }
  QXmlStreamReader xml(&file);
  QString context;
  Entry entry;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    // A view of the reader's current token, good only until the reader moves on. Each branch below
    // therefore compares it first and reads further afterwards.
    const auto name = xml.name();
    if (name == u"TS") {
      ts.language = xml.attributes().value("language").toString();
    } else if (name == u"name") {
      context = xml.readElementText();
    } else if (name == u"message") {
      // Starts a fresh entry, so that no translations or type of the message before are carried
      // over.
      entry = Entry{context, {}, {}, {}};
    } else if (name == u"source") {
      entry.source = xml.readElementText();
    } else if (name == u"translation") {
      // Has to be read before the loop below advances, because the attributes belong to the
      // current start element.
      entry.type = xml.attributes().value("type").toString();
      // Either text or plural forms.
      QString text;
      // Stops at the closing tag; atEnd also turns true on a parse error, so a file cut off inside
      // a translation cannot keep this loop going.
      while (!(xml.isEndElement() && xml.name() == u"translation") && !xml.atEnd()) {
        xml.readNext();
        // Text can come in several pieces, so it is appended. The white space between plural forms
        // lands here too, but is dropped because the forms are used instead.
        if (xml.isCharacters()) text += xml.text();
        // readElementText consumes the whole form up to its end tag, so a form's words do not also
        // end up in text.
        if (xml.isStartElement() && xml.name() == u"numerusform") entry.translations << xml.readElementText();
      }
      // An empty translation still gives a list of one empty string. The test's loop over
      // translations then has something to visit and to fail on.
      if (entry.translations.isEmpty()) entry.translations << text;
      ts.entries.push_back(entry);
    }
  }
  if (xml.hasError()) ts.error = path + ": " + xml.errorString();
  return ts;
}

// Placeholders (%1, %n) a text holds, in order of number.
QStringList placeholders(const QString& text) {
  QStringList found;
  static const QRegularExpression pattern(QStringLiteral("%(\\d+|n)"));
  for (const QRegularExpressionMatch& m : pattern.globalMatch(text)) found << m.captured(0);
  // Sorting lets a translation change the order: "%1 of %2" and "%2 of %1" both give %1, %2.
  // Repeats are kept, so a text that uses %1 twice does not match one that uses it once.
  found.sort();
  return found;
}

// The key a menu text marks: "&Open..." and "開啟(&O)..." both mark O.
QString accelerator(const QString& text) {
  // The bound leaves out the last character, so the look at i + 1 stays inside the text and a lone
  // & at the end marks nothing.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    // A doubled & is a literal ampersand in Qt and marks no key, so both are passed over. In "A &&
    // &B" the pair at 2 and 3 is skipped, and the & at 5 gives B.
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    // Upper case, so that "&o" and "(&O)" count as the same key.
    return text.mid(i + 1, 1).toUpper();
  }
  // Two texts that both mark no key compare equal; a mark on only one side is a mismatch.
  return {};
}

struct TsCase {
  const char* name;
  const char* file;
  const char* language;
};

void PrintTo(const TsCase& c, std::ostream* os) { *os << c.name; }

class TranslationFile : public testing::TestWithParam<TsCase> {
 protected:
  // Parses the file anew on each call. TRANSLATIONS_DIR is a string literal supplied by the build
  // and is joined to "/" at compile time.
  TsFile read() { return readTs(QString::fromUtf8(TRANSLATIONS_DIR "/") + QString::fromUtf8(GetParam().file)); }
};

TEST_P(TranslationFile, TranslatesEveryTextKeepingItsPlaceholdersAndKey) {
  const TsFile ts = read();
  ASSERT_TRUE(ts.error.isEmpty()) << ts.error.toStdString();
  EXPECT_EQ(ts.language.toStdString(), GetParam().language);
  // A floor on the count, so that the checks in the loop cannot pass merely because few or no
  // entries were found.
  ASSERT_GE(ts.entries.size(), 150u);
  for (const Entry& e : ts.entries) {
    const std::string where = (e.context + " \"" + e.source + "\"").toStdString();
    EXPECT_TRUE(e.type.isEmpty()) << where << " is " << e.type.toStdString();
    // Each plural form is checked by itself, so one form that lacks %n fails even if the other has
    // it.
    for (const QString& t : e.translations) {
      EXPECT_FALSE(t.isEmpty()) << where;
      EXPECT_EQ(placeholders(t), placeholders(e.source)) << where << " -> " << t.toStdString();
      EXPECT_EQ(accelerator(t), accelerator(e.source)) << where << " -> " << t.toStdString();
    }
  }
}

// A change of language finds each text shown by what it reads: one text must lead back
// to one source, and a source read the same way wherever it stands.
TEST_P(TranslationFile, GivesEachSourceOneTextAndEachTextOneSource) {
  const TsFile ts = read();
  ASSERT_TRUE(ts.error.isEmpty()) << ts.error.toStdString();
  QMap<QString, QString> textOf;
  QMap<QString, QString> sourceOf;
  for (const Entry& e : ts.entries) {
    // Plural forms are joined into one key, so "%n hand" and "%n hands" count together as "%n
    // hand|%n hands".
    const QString text = e.translations.join('|');
    // The context is left out of the key on purpose of the lookup: the same source in two contexts
    // must have the same translation.
    if (textOf.contains(e.source)) {
      EXPECT_EQ(textOf[e.source], text) << e.source.toStdString();
    }
    // The reverse direction: if "Hand" and a second source were both shown as 局, the text on
    // screen could not tell which of them to translate back to.
    if (sourceOf.contains(text)) {
      EXPECT_EQ(sourceOf[text], e.source) << text.toStdString();
    }
    textOf[e.source] = text;
    sourceOf[text] = e.source;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, TranslationFile,
                         testing::Values(TsCase{"English", "mahjong-replay_en.ts", "en_US"},
                                         TsCase{"Chinese", "mahjong-replay_zh_TW.ts", "zh_TW"}),
                         [](const testing::TestParamInfo<TsCase>& info) { return info.param.name; });

TEST(TranslationFiles, HoldTheSameTexts) {
  const TsFile english = readTs(QStringLiteral(TRANSLATIONS_DIR "/mahjong-replay_en.ts"));
  const TsFile chinese = readTs(QStringLiteral(TRANSLATIONS_DIR "/mahjong-replay_zh_TW.ts"));
  // Context and source are joined by a line break and sorted, so the order within the files does
  // not matter. Repeats stay in the list, so an entry held twice in only one file shows up as a
  // difference.
  const auto keys = [](const TsFile& ts) {
    QStringList list;
    for (const Entry& e : ts.entries) list << e.context + "\n" + e.source;
    list.sort();
    return list;
  };
  EXPECT_EQ(keys(english), keys(chinese));
}

// ---- The window --------------------------------------------------------------------------

// One hand: seat 0 draws and discards, seat 1 draws and discards, seat 0 wins on it.
const char* const kLog =
    ",\xAA\x46\xAD\xB7\xAA\x46,0,0,0\r\n"
    ",0,,,1A 2A 3A,,,,,\r\n"
    ",1,,,1B 2B 3B,,,,,\r\n"
    ",2,,,1C 2C 3C,,,,,\r\n"
    ",3,,,4A 5A 6A,,,,,\r\n"
    "1,0,\xBA\x4E,7A,1A 2A 3A 7A,,,,,\r\n"
    "1,0,\xA5\xE1,7A,1A 2A 3A,,,,,\r\n"
    "2,1,\xBA\x4E,8A,1B 2B 3B 8A,,,,,\r\n"
    "2,1,\xA5\xE1,8A,1B 2B 3B,,,,,\r\n"
    "3,0,\xAD\x4A,,1A 2A 3A 8A,,,,,\r\n"
    "\xA5\x78,5,,15,,x\r\n"
    "score,30,0,-30,0\r\n";

// One character from U+4E00 to U+9FFF is enough, so "中文(&C)" counts as Chinese. Full-width
// punctuation such as ： lies outside that range and does not count by itself.
bool hasChinese(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  }
  return false;
}

// The language is state of the whole process, not of a window, so it is set to English both before
// and after each test. Tests that need another language set it themselves, before open() if the
// window is to be built in it.
class LanguageWindow : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the bodies may use widgets without
    // checking for an application.
    if (qApp == nullptr) GTEST_SKIP() << "no display to open the window on";
    setLanguage(LanguageChoice::kEnglish);
  }
  void TearDown() override {
    // The window goes first, so the language is put back with no form of this test left to
    // retranslate. TearDown also runs after a skipped SetUp, hence the check of qApp below.
    form_.reset();
    if (qApp != nullptr) setLanguage(LanguageChoice::kEnglish);
  }

  void open() {
    // The old window is destroyed before the Subject it was built on is replaced.
    form_.reset();
    // The log comes from kLog in memory; the file name is only a name here, and the callback drops
    // the messages it is given.
    subject_ = std::make_unique<Subject>("language.csv", kLog, [](const std::string&) {});
    subject_->setSummaryStream(summary_);
    form_ = std::make_unique<MyForm>(*subject_);
    form_->timer1->setInterval(24 * 3600 * 1000);  // the test makes every step itself
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }

  MyForm& form() { return *form_; }
  QStringList menuTitles() {
    QStringList titles;
    for (QAction* menu : form().menuBar()->actions()) titles << menu->text();
    return titles;
  }
  // Looked up by object name, which does not change with the language as the caption's text does.
  QLabel* unseenCaption() { return form().unseenPanel()->findChild<QLabel*>("unseenCaption"); }
  // The status labels and the top row's captions and button, as shown.
  QStringList fixedTexts() {
    // The order matters to the callers: label1 to label10 take indexes 0 to 9 and the button takes
    // 10, so mid(6) is label7 to label10 followed by Pause or Start.
    QStringList texts;
    for (const QLabel* label : {form().label1, form().label2, form().label3, form().label4, form().label5,
                                form().label6, form().label7, form().label8, form().label9, form().label10}) {
      texts << label->text();
    }
    texts << form().button1->text();
    return texts;
  }

  std::ostringstream summary_;
  std::unique_ptr<Subject> subject_;
  std::unique_ptr<MyForm> form_;
};

// What the window must show in one language. The plain strings are UTF-8 and are decoded where
// they are compared; the menu texts include their & marks.
struct Shown {
  const char* name;
  LanguageChoice choice;
  QStringList menus;
  const char* openTip;       // File > Open..., its key after it
  const char* handHeader;    // the hand list's first column
  const char* rankHeader;    // the standings' first column
  const char* chartDock;     // the score chart's dock
  const char* suffix;        // the step interval's unit
  const char* ending;        // the hand list's "how it ended" for the win
  const char* record;        // the record in the menu bar's corner, after the first step
  QStringList docks;         // View's entries that show the docks
};

const Shown kEnglishShown{"English",
                          LanguageChoice::kEnglish,
                          {"&File", "&Edit", "&Play", "&View", "&Help"},
                          "Open another game log (Ctrl+O)",
                          "Hand",
                          "Rank",
                          "Score Chart",
                          " s",
                          "Win",
                          "line 6: 1,0,摸,7A,1A 2A 3A 7A,,,,,",
                          {"&Hand List", "&Score Chart", "&Unseen Tiles"}};
const Shown kChineseShown{"Chinese",
                          LanguageChoice::kChinese,
                          {QString::fromUtf8("檔案(&F)"), QString::fromUtf8("編輯(&E)"), QString::fromUtf8("播放(&P)"),
                           QString::fromUtf8("檢視(&V)"), QString::fromUtf8("說明(&H)")},
                          "開啟另一個牌局記錄檔 (Ctrl+O)",
                          "局",
                          "名次",
                          "分數圖表",
                          " 秒",
                          "胡牌",
                          "第 6 行：1,0,摸,7A,1A 2A 3A 7A,,,,,",
                          {QString::fromUtf8("各局列表(&H)"), QString::fromUtf8("分數圖表(&S)"), QString::fromUtf8("未見牌(&U)")}};

void PrintTo(const Shown& s, std::ostream* os) { *os << s.name; }

void expectShown(MyForm& form, const Shown& s) {
  SCOPED_TRACE(s.name);
  QStringList titles;
  for (QAction* menu : form.menuBar()->actions()) titles << menu->text();
  EXPECT_EQ(titles, s.menus);
  EXPECT_EQ(form.action("actionOpen")->toolTip(), QString::fromUtf8(s.openTip));
  EXPECT_EQ(form.handList()->table()->model()->headerData(HandList::kHand, Qt::Horizontal).toString(), QString::fromUtf8(s.handHeader));
  EXPECT_EQ(form.standings()->horizontalHeaderItem(0)->text(), QString::fromUtf8(s.rankHeader));
  EXPECT_EQ(form.chartDock()->windowTitle(), QString::fromUtf8(s.chartDock));
  EXPECT_EQ(form.numericUpDown1->suffix(), QString::fromUtf8(s.suffix));
  EXPECT_EQ(form.handList()->text(0, HandList::kEnding), QString::fromUtf8(s.ending));
  EXPECT_EQ(form.recordStatus()->recordText(), QString::fromUtf8(s.record));
  EXPECT_EQ(QStringList({form.action("actionHandList")->text(), form.action("actionScoreChart")->text(),
                         form.action("actionUnseenTiles")->text()}),
            s.docks);
}

class LanguageShown : public LanguageWindow, public testing::WithParamInterface<Shown> {};

// Built in a language, or switched to it from the other: the window reads the same.
TEST_P(LanguageShown, ReadsTheSameBuiltInItOrSwitchedToIt) {
  const Shown& s = GetParam();
  const Shown& other = s.choice == LanguageChoice::kChinese ? kEnglishShown : kChineseShown;
  // Set before open(), so the window is built in this language. The later calls switch it to the
  // other language and back, and with both parameters each language is checked built, switched to
  // and returned to.
  setLanguage(s.choice);
  open();
  // The replay goes only one step into the hand, while expectShown reads how that hand ended.
  form().action("actionShowAllResults")->setChecked(true);
  form().stepForward();
  expectShown(form(), s);
  setLanguage(other.choice);
  expectShown(form(), other);
  setLanguage(s.choice);
  expectShown(form(), s);
  EXPECT_TRUE(form().action(s.choice == LanguageChoice::kChinese ? "actionLanguageChinese" : "actionLanguageEnglish")
                  ->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageShown, testing::Values(kEnglishShown, kChineseShown),
                         [](const testing::TestParamInfo<Shown>& info) { return info.param.name; });

TEST_F(LanguageWindow, TheMenuSwitchesAtOnce) {
  open();
  form().action("actionLanguageChinese")->trigger();
  // This kChinese is a language code, not LanguageChoice::kChinese. A choice can also be kSystem,
  // so what was chosen and what is in use are asked for separately. No event loop runs between the
  // trigger and this check, so the switch has to be finished when trigger returns.
  EXPECT_EQ(currentLanguage(), kChinese);
  EXPECT_EQ(menuTitles().front(), QString::fromUtf8("檔案(&F)"));
  EXPECT_EQ(form().findChild<QMenu*>("menuLanguage")->title(), QString::fromUtf8("語言(&L)"));
  form().action("actionLanguageEnglish")->trigger();
  EXPECT_EQ(menuTitles().front(), "&File");
  EXPECT_EQ(form().findChild<QMenu*>("menuLanguage")->title(), "&Language");
  // Each language's own entry reads the same in both.
  EXPECT_EQ(form().action("actionLanguageChinese")->text(), QString::fromUtf8("中文(&C)"));
  EXPECT_EQ(form().action("actionLanguageEnglish")->text(), "&English");
}

// In Chinese no entry of any menu, nor its tooltip, is left in English: each holds a
// Chinese character, but for the entries that name a seat or a language by its own name.
TEST_F(LanguageWindow, InChineseEveryMenuEntryAndItsTooltipIsChinese) {
  setLanguage(LanguageChoice::kChinese);
  open();
  // Matches the texts that need no Chinese: seats such as "p&0", the entry "&English", and
  // numbered entries such as "&1 game.csv".
  const QRegularExpression ownName(QStringLiteral("^(p&\\d|&English|&\\d .*)$"));
  int entries = 0;
  std::vector<QMenu*> menus;
  for (QAction* top : form().menuBar()->actions()) {
    EXPECT_TRUE(hasChinese(top->text())) << top->text().toStdString();
    if (top->menu() != nullptr) menus.push_back(top->menu());
  }
  // Submenus are pushed as they are met, so the walk reaches menus at any depth without recursion.
  while (!menus.empty()) {
    QMenu* menu = menus.back();
    menus.pop_back();
    for (QAction* entry : menu->actions()) {
      if (entry->isSeparator()) continue;
      if (entry->menu() != nullptr) menus.push_back(entry->menu());
      ++entries;
      const std::string name = entry->objectName().toStdString() + " \"" + entry->text().toStdString() + "\"";
      if (!ownName.match(entry->text()).hasMatch()) {
        EXPECT_TRUE(hasChinese(entry->text())) << name;
      }
      // A status tip may be missing, but one that exists has to be Chinese.
      if (!entry->statusTip().isEmpty()) {
        EXPECT_TRUE(hasChinese(entry->statusTip())) << name;
      }
      // A recent file's entry is its path.
      if (!entry->objectName().startsWith("recent")) {
        // Asked of seat and language entries too. QAction falls back to its own text when no
        // tooltip is set, so "p&0" passes only with a Chinese tooltip of its own.
        EXPECT_TRUE(hasChinese(entry->toolTip())) << name << " tooltip \"" << entry->toolTip().toStdString() << "\"";
      }
    }
  }
  // Guards the loops above against passing because the menus held next to nothing.
  EXPECT_GE(entries, 40);
  // The list's type is spelled out because the widgets are of different classes, from which no
  // common pointer type would be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{form().numericUpDown1, form().numericUpDown2, form().numericUpDown3,
                                                    form().button1}) {
    EXPECT_TRUE(hasChinese(w->toolTip())) << w->objectName().toStdString();
  }
  for (QDockWidget* dock : form().findChildren<QDockWidget*>()) {
    EXPECT_TRUE(hasChinese(dock->windowTitle())) << dock->objectName().toStdString();
  }
}

// In each menu (and the menu bar) every entry marks a key of its own, in both languages:
// Alt and a letter reach one entry, never the first of two.
TEST_F(LanguageWindow, EveryMenuMarksAKeyOfItsOwnForEachEntry) {
  open();
  for (LanguageChoice choice : {LanguageChoice::kEnglish, LanguageChoice::kChinese}) {
    setLanguage(choice);
    std::vector<std::pair<QString, QList<QAction*>>> menus{{"menu bar", form().menuBar()->actions()}};
    for (QMenu* menu : form().menuBar()->findChildren<QMenu*>()) menus.emplace_back(menu->title(), menu->actions());
    int menusSeen = 0;
    for (const auto& [title, entries] : menus) {
      ++menusSeen;
      std::map<QString, QString> marked;
      for (QAction* entry : entries) {
        if (entry->isSeparator() || !entry->isVisible()) continue;
        const QString key = accelerator(entry->text());
        EXPECT_FALSE(key.isEmpty()) << title.toStdString() << ": " << entry->text().toStdString() << " marks no key";
        if (key.isEmpty()) continue;
        const auto [at, added] = marked.emplace(key, entry->text());
        EXPECT_TRUE(added) << title.toStdString() << ": \"" << entry->text().toStdString() << "\" and \""
                           << at->second.toStdString() << "\" both mark " << key.toStdString();
      }
    }
    EXPECT_GE(menusSeen, 8);
  }
}

// The status labels, the top row's 第 局 第 手 and Pause/Start read the same in both
// languages, before and after every switch, playing or paused.
TEST_F(LanguageWindow, TheStatusLabelsAndPauseStartKeepTheirTexts) {
  open();
  const QStringList atStart = fixedTexts();
  EXPECT_EQ(atStart.mid(6), QStringList({"第", "局", "第", "手", "Pause"}));
  setLanguage(LanguageChoice::kChinese);
  EXPECT_EQ(fixedTexts(), atStart);
  form().stepForward();  // pauses
  const QStringList paused = fixedTexts();
  EXPECT_EQ(paused.last(), "Start");
  for (LanguageChoice choice : {LanguageChoice::kEnglish, LanguageChoice::kChinese, LanguageChoice::kEnglish}) {
    setLanguage(choice);
    EXPECT_EQ(fixedTexts(), paused);
    // Its tooltip is translated all the same.
    EXPECT_EQ(hasChinese(form().button1->toolTip()), choice == LanguageChoice::kChinese)
        << form().button1->toolTip().toStdString();
  }
  form().button1_Click();
  EXPECT_EQ(form().button1->text(), "Pause");
  setLanguage(LanguageChoice::kChinese);
  form().button1_Click();
  EXPECT_EQ(form().button1->text(), "Start");
  EXPECT_TRUE(hasChinese(form().button1->toolTip())) << form().button1->toolTip().toStdString();
}

// Texts made of a pattern and values follow a change at once: the unseen tiles'
// caption, the result over the table, Help > Keys and its button.
TEST_F(LanguageWindow, TextsMadeOfPiecesFollowAChangeAtOnce) {
  open();
  EXPECT_EQ(unseenCaption()->text(), "Not seen by p0");
  while (!form().resultBanner()->isVisible() && !form().atEnd()) form().stepForward();
  ASSERT_TRUE(form().resultBanner()->isVisible());
  EXPECT_NE(form().resultBanner()->text().indexOf("p0 wins from p1"), -1) << form().resultBanner()->text().toStdString();
  form().action("actionKeys")->trigger();
  ASSERT_NE(form().keysBox(), nullptr);
  EXPECT_NE(form().keysBox()->text().indexOf("one step forward / back"), -1);

  setLanguage(LanguageChoice::kChinese);
  EXPECT_EQ(unseenCaption()->text(), QString::fromUtf8("p0 未見的牌"));
  EXPECT_NE(form().resultBanner()->text().indexOf(QString::fromUtf8("p0 胡牌，p1 放槍")), -1)
      << form().resultBanner()->text().toStdString();
  EXPECT_NE(form().keysBox()->text().indexOf(QString::fromUtf8("前進 / 後退一步")), -1);
  EXPECT_EQ(form().keysBox()->button(QMessageBox::Close)->text(), QString::fromUtf8("關閉"));
  form().keysBox()->close();
  form().action("actionAbout")->trigger();
  auto* about = form().findChild<QMessageBox*>("about");
  ASSERT_NE(about, nullptr);
  setLanguage(LanguageChoice::kEnglish);
  EXPECT_EQ(about->windowTitle(), "About MahJong");
  EXPECT_TRUE(about->text().contains("Replays a recorded game of four-player mahjong from its Big5 log."));
  setLanguage(LanguageChoice::kChinese);
  EXPECT_EQ(about->windowTitle(), QString::fromUtf8("關於 MahJong"));
  EXPECT_TRUE(about->text().contains(QString::fromUtf8("從 Big5 記錄檔重播一場記錄下來的四人麻將牌局。")));
  about->close();
}

// The audit's marks in the hand list and its message at F8, made when the audit ends,
// follow a change of language too.
TEST_F(LanguageWindow, TheAuditsMarksFollowAChange) {
  subject_ = std::make_unique<Subject>(std::string(TEST_DATA_DIR) + "/audit/draw_out_of_turn.csv");
  subject_->setSummaryStream(summary_);
  form_ = std::make_unique<MyForm>(*subject_);
  form().timer1->setInterval(24 * 3600 * 1000);
  form().show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form().auditMarks()->running(); }));
  ASSERT_GE(form().handList()->marks().size(), 1u);
  EXPECT_TRUE(form().handList()->marks()[0].startsWith("1 audit finding; the first, line 13: "))
      << form().handList()->marks()[0].toStdString();
  setLanguage(LanguageChoice::kChinese);
  const QString mark = form().handList()->marks()[0];
  EXPECT_TRUE(mark.startsWith(QString::fromUtf8("1 項稽核發現；第一項在第 13 行："))) << mark.toStdString();
  // (The review's mark of the hand follows it on a line of its own.)
  EXPECT_TRUE(form().handList()->model()->cell(0, HandList::kHand, Qt::ToolTipRole).toString().startsWith(mark));
  form().action("actionNextFinding")->trigger();
  EXPECT_TRUE(form().recordStatus()->currentMessage().startsWith(QString::fromUtf8("第 1 項發現（共 1 項），第 13 行：")))
      << form().recordStatus()->currentMessage().toStdString();
}

// File > Open...'s dialog is Qt's own: its labels and buttons read in Chinese too.
TEST_F(LanguageWindow, TheOpenDialogReadsInChinese) {
  setLanguage(LanguageChoice::kChinese);
  open();
  QStringList shown;
  // Queued before the dialog opens, because openWithDialog does not return until the dialog is
  // closed. The timer fires inside the dialog's own event loop, and shown outlives it since this
  // test is still waiting in that call.
  QTimer::singleShot(0, &form(), [&] {
    auto* dialog = form().findChild<QFileDialog*>("openDialog");
    if (dialog == nullptr) return;
    // Object names inside Qt's own widget dialog; a native dialog would have no such children.
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
      auto* label = dialog->findChild<QLabel*>(name);
      // A missing label puts its name in the list, such as "no lookInLabel", so the comparison
      // below tells which one was not found.
      shown << (label != nullptr ? label->text() : QString("no ") + name);
    }
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
      for (QAbstractButton* button : buttons->buttons()) shown << button->text();
    }
    shown << dialog->windowTitle();
    // Closes the dialog with no file chosen, which lets openWithDialog return.
    dialog->reject();
  });
  form().openWithDialog();
  EXPECT_EQ(shown, QStringList({QString::fromUtf8("搜尋位置："), QString::fromUtf8("檔案名稱(&N)："),
                                QString::fromUtf8("檔案類型："), QString::fromUtf8("開啟(&O)"), QString::fromUtf8("取消"),
                                QString::fromUtf8("開啟牌局記錄檔")}));
}

// System follows the desktop's locale. The test command runs this under each LANG with
// the language expected; run by hand, without EXPECTED_LANGUAGE, it has nothing to check.
TEST_F(LanguageWindow, SystemFollowsTheDesktopLocale) {
  const char* expected = std::getenv("EXPECTED_LANGUAGE");
  if (expected == nullptr) GTEST_SKIP() << "EXPECTED_LANGUAGE not set";
  // Checks the language worked out for the desktop first, so a failure here is told apart from one
  // in applying it to the window.
  EXPECT_EQ(systemLanguage().toStdString(), expected);
  setLanguage(LanguageChoice::kSystem);
  open();
  EXPECT_EQ(currentLanguage().toStdString(), expected);
  EXPECT_EQ(menuTitles().front(), QString::fromUtf8(std::string(expected) == "zh_TW" ? "檔案(&F)" : "&File"));
  EXPECT_TRUE(form().action("actionLanguageSystem")->isChecked());
}

TEST_F(LanguageWindow, TheChoiceIsRememberedInTheSettings) {
  // Starts from empty settings, so that a language saved earlier cannot decide the result.
  QSettings().clear();
  // With true, the choice is read from the settings and later calls of setLanguage write to them;
  // with false, neither happens.
  startLanguage(true);
  setLanguage(LanguageChoice::kChinese);
  EXPECT_EQ(QSettings().value("view/language").toString(), kChinese);
  setLanguage(LanguageChoice::kEnglish);
  startLanguage(true);  // as the next start does
  EXPECT_EQ(languageChoice(), LanguageChoice::kEnglish);
  // Written past setLanguage, while the choice in memory is still English. Getting Chinese below
  // therefore shows that startLanguage reads the settings again.
  QSettings().setValue("view/language", "zh_TW");
  startLanguage(true);
  EXPECT_EQ(languageChoice(), LanguageChoice::kChinese);
  EXPECT_EQ(currentLanguage(), kChinese);
  // Without the settings, the desktop's language, and nothing is written.
  startLanguage(false);
  EXPECT_EQ(languageChoice(), LanguageChoice::kSystem);
  setLanguage(LanguageChoice::kEnglish);
  // Still the zh_TW written directly above: after startLanguage(false), the change to English was
  // not saved. The test also ends in that state, so tests run after it do not write their
  // languages either.
  EXPECT_EQ(QSettings().value("view/language").toString(), kChinese);
  QSettings().clear();
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first so that GoogleTest takes its own flags out of argv before QApplication reads the
  // rest.
  testing::InitGoogleTest(&argc, argv);
  // Never destroyed, as in the window tests (Qt's plugins are unloaded before the leak
  // check at exit).
  [[maybe_unused]] static QApplication* application = nullptr;
  // With no display qApp stays null: the window tests skip themselves, while those of locales,
  // settings words and translation files still run.
  if (haveDisplay()) {
    application = new QApplication(argc, argv);
    // Static, so the folder lasts until every test has run and is removed at exit.
    static QTemporaryDir settings;
    // Has to come before the first QSettings object, since a new path does not affect those
    // already made. From here on the tests read, write and clear settings in the temporary folder
    // instead of the user's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    // QSettings objects made without arguments, as in the tests above, take their file from these
    // two names.
    QApplication::setOrganizationName("mahjong-replay-tests");
    QApplication::setApplicationName("language-window-tests");
    // As the program does, before any window text is made.
    startLanguage(false);
  }
  return RUN_ALL_TESTS();
}
