#pragma once
// The window's language: English or Traditional Chinese. It follows the desktop's locale
// unless View > Language chooses one; a change takes effect at once. Every translated
// text the window shows is noted with its source, so that a change of language can set
// it again wherever it stands (menus, tooltips, titles, labels, table headers).

#include <QObject>
#include <QString>
#include <functional>

class QActionGroup;
class QLocale;
class QMenu;
class QWidget;

enum class LanguageChoice { kSystem, kEnglish, kChinese };

// The two languages, as the translation files name them.
inline const QString kEnglish = QStringLiteral("en");
inline const QString kChinese = QStringLiteral("zh_TW");

// The window's language for a locale: Traditional Chinese for every Chinese locale
// (zh, zh_CN, zh_HK, ...), English for every other.
QString languageForLocale(const QLocale& locale);
// The desktop's language: its first user-interface language (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG), else its locale.
QString systemLanguage();
// The language a choice means on this desktop.
QString languageFor(LanguageChoice choice);

// The settings' word for a choice ("system", "en", "zh_TW") and back; a word that names
// no choice (edited by hand) is the system's.
QString choiceName(LanguageChoice choice);
LanguageChoice choiceFromName(const QString& name);

// Installs the window's translations, once the application exists and before any
// window text is made: the choice remembered in the settings when `useSettings`, else
// the desktop's language. Qt's own texts (standard buttons, the file dialog) follow when
// Qt's translations are installed.
void startLanguage(bool useSettings);
// Switches to `choice` at once and sets every noted text again; remembered in the
// settings when startLanguage was asked to use them.
void setLanguage(LanguageChoice choice);
LanguageChoice languageChoice();
// The language shown now: kEnglish or kChinese.
QString currentLanguage();

// A widget whose text is no translation (the status labels, the top row's captions,
// Pause/Start) carries this property set to true: a change of language leaves its text
// alone even where it reads like a translated one (局 is also the hand list's "Hand").
inline constexpr const char* kFixedTextProperty = "fixedText";

// Calls `refresh` after every change of language while `owner` lives: for texts made of
// several pieces (a translated pattern and values), which the noted texts do not cover.
void onLanguageChange(QObject* owner, std::function<void()> refresh);

// View > Language: System, English, 中文, one of them checked.
class LanguageMenu : public QObject {
  Q_OBJECT

 public:
  LanguageMenu(QWidget* window, QMenu* view);

 private:
  QActionGroup* group_ = nullptr;
};
