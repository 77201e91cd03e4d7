/*
 * Keeps the window's texts in the chosen language and changes them while the program runs. A
 * translator notes each text without a count that it hands out, together with the message behind
 * it. On a change, the texts found in widgets, menu entries, table headers and charts are looked
 * up in those notes and translated anew. Refresh functions registered by their owners then remake
 * what cannot be found that way. The shared state hangs on the application object, so that must
 * exist first, and startLanguage has to come before the window's texts are made, since texts
 * handed out earlier are not noted.
 */
#include "window/language.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QAbstractAxis>
#include <QAbstractSeries>
#include <QAbstractSpinBox>
#include <QHash>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QList>
#include <QLocale>
#include <QMenu>
#include <QMetaProperty>
#include <QMutex>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QTableWidget>
#include <QTextEdit>
#include <QTranslator>
#include <optional>
#include <vector>
#include <utility>

namespace {

constexpr const char* kSettingsKey = "view/language";
// The object name under which state() finds the one LanguageState among the application's
// children.
constexpr const char* kStateName = "mahjongLanguage";

// Qt's own texts that the window's dialogs show (standard buttons, the file dialog),
// translated with the window's texts so that they read right without Qt's translations
// installed.
[[maybe_unused]] const char* const kQtTexts[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Close"),
    QT_TRANSLATE_NOOP("QFileDialog", "Look in:"),
    QT_TRANSLATE_NOOP("QFileDialog", "File &name:"),
    QT_TRANSLATE_NOOP("QFileDialog", "Directory:"),
    QT_TRANSLATE_NOOP("QFileDialog", "Files of type:"),
    QT_TRANSLATE_NOOP("QFileDialog", "&Open"),
    QT_TRANSLATE_NOOP("QFileDialog", "&Save"),
    QT_TRANSLATE_NOOP("QFileDialog", "&Choose"),
    QT_TRANSLATE_NOOP("QFileDialog", "Back"),
    QT_TRANSLATE_NOOP("QFileDialog", "Go back"),
    QT_TRANSLATE_NOOP("QFileDialog", "Forward"),
    QT_TRANSLATE_NOOP("QFileDialog", "Go forward"),
    QT_TRANSLATE_NOOP("QFileDialog", "Parent Directory"),
    QT_TRANSLATE_NOOP("QFileDialog", "Go to the parent directory"),
    QT_TRANSLATE_NOOP("QFileDialog", "Create New Folder"),
    QT_TRANSLATE_NOOP("QFileDialog", "Create a New Folder"),
    QT_TRANSLATE_NOOP("QFileDialog", "List View"),
    QT_TRANSLATE_NOOP("QFileDialog", "Change to list view mode"),
    QT_TRANSLATE_NOOP("QFileDialog", "Detail View"),
    QT_TRANSLATE_NOOP("QFileDialog", "Change to detail view mode"),
    QT_TRANSLATE_NOOP("QFileDialog", "&Rename"),
    QT_TRANSLATE_NOOP("QFileDialog", "&Delete"),
    QT_TRANSLATE_NOOP("QFileDialog", "Show &hidden files"),
    QT_TRANSLATE_NOOP("QFileDialog", "&New Folder"),
    QT_TRANSLATE_NOOP("QFileSystemModel", "Name"),
    QT_TRANSLATE_NOOP("QFileSystemModel", "Size"),
    QT_TRANSLATE_NOOP("QFileSystemModel", "Date Modified"),
};
// Apart from kQtTexts because QT_TRANSLATE_NOOP3 expands to a braced pair, the text and its
// disambiguation, which here fills an array of two strings.
[[maybe_unused]] const char* const kQtTypeColumn[] =
    QT_TRANSLATE_NOOP3("QFileSystemModel", "Type", "All other platforms");

// What a lookup needs to find a message again. The parts are copies, so they do not depend on how
// long the caller's strings live; a null disambiguation becomes an empty one.
struct Message {
  QByteArray context;
  QByteArray source;
  QByteArray disambiguation;
};

// Runs a refresh when the language changes; a child of the object it belongs to, so it
// goes when that object goes.
class LanguageWatcher : public QObject {
 public:
  LanguageWatcher(QObject* owner, std::function<void()> refresh) : QObject(owner), refresh_(std::move(refresh)) {}
  void run() const {
    if (refresh_) refresh_();
  }

 private:
  std::function<void()> refresh_;
};

}  // namespace

// The language's state, a child of the application: the translators installed, the
// choice, and every translated text shown so far with the message it came from.
class LanguageState : public QObject {
  Q_OBJECT

 public:
  explicit LanguageState(QObject* application) : QObject(application) { setObjectName(kStateName); }

  // The shown text is the key, so when two messages come out as the same text, the one handed out
  // last replaces the other. Texts of earlier languages stay in the table.
  void note(const QString& shown, Message message) {
    const QMutexLocker lock(&mutex_);
    seen_.insert(shown, std::move(message));
  }

  // Returns a copy, so the lock is released before the caller translates the message: that leads
  // back into note(), which takes the same non-recursive mutex.
  std::optional<Message> find(const QString& shown) const {
    const QMutexLocker lock(&mutex_);
    const auto it = seen_.constFind(shown);
    if (it == seen_.constEnd()) return std::nullopt;
    return *it;
  }

  // What the user chose, which may be kSystem; `shown` below is the language that this came down
  // to at the last install.
  LanguageChoice choice = LanguageChoice::kSystem;
  bool useSettings = false;
  bool started = false;
  QString shown = kEnglish;
  // Both translators are owned here and replaced by install(). `qt` stays null in English or when
  // Qt's translation file does not load.
  QTranslator* own = nullptr;
  QTranslator* qt = nullptr;
  // Weak pointers, since each watcher belongs to its owner and may be deleted at any time; null
  // ones are dropped when a watcher is added or the language changes.
  QList<QPointer<LanguageWatcher>> watchers;

 private:
  // Guards only seen_, because tr() may be called from any thread; the public fields have no lock
  // and belong to the application's thread.
  mutable QMutex mutex_;
  QHash<QString, Message> seen_;
};

namespace {

// The window's translations, noting every text they hand out with its message.
class NotingTranslator : public QTranslator {
 public:
  NotingTranslator(LanguageState& state, QObject* parent) : QTranslator(parent), state_(state) {}

  QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
    QString text = QTranslator::translate(context, source, disambiguation, n);
    // Texts with a count come out with the count in them: those are made again by
    // their owners' refreshes.
    if (n < 0 && context != nullptr && source != nullptr && *source != '\0') {
      // With no translation found, the source text itself is noted as the one shown. That way an
      // English text without an entry in the English file can still be turned into Chinese later.
      state_.note(text.isEmpty() ? QString::fromUtf8(source) : text,
                  {QByteArray(context), QByteArray(source), QByteArray(disambiguation)});
    }
    return text;
  }
  // installTranslator sends no language change event for a translator that calls itself empty, so
  // this one never does, even if its file did not load.
  bool isEmpty() const override { return false; }

 private:
  LanguageState& state_;
};

// Creates the state on the first call and returns null without an application. The state becomes a
// child of the application, so that first call must come from the application's thread.
LanguageState* state() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return nullptr;
  auto* found = application->findChild<LanguageState*>(kStateName, Qt::FindDirectChildrenOnly);
  return found != nullptr ? found : new LanguageState(application);
}

// The text `shown` in the language installed now: empty when it is no noted text. A
// tooltip that names its key after the text ("Open another game log (Ctrl+O)") keeps
// the key.
QString translatedAgain(const LanguageState& s, const QString& shown) {
  // The whole text is tried first, so a message that itself ends in parentheses is found as it is.
  // Translating also notes the new text, which lets the next change find it again.
  if (const std::optional<Message> m = s.find(shown)) {
    return QCoreApplication::translate(m->context.constData(), m->source.constData(),
                                       m->disambiguation.isEmpty() ? nullptr : m->disambiguation.constData());
  }
  // For "Open another game log (Ctrl+O)", open is 21: the 21 characters before it are looked up
  // and " (Ctrl+O)" is put back after their translation. The recursion takes off one such ending
  // at a time.
  const qsizetype open = shown.lastIndexOf(QStringLiteral(" ("));
  if (open > 0 && shown.endsWith(QLatin1Char(')'))) {
    const QString head = translatedAgain(s, shown.left(open));
    if (!head.isEmpty()) return head + shown.mid(open);
  }
  return {};
}

// What a user typed may happen to equal a noted text and must not be translated. Only "text" is
// held back; the tooltip or placeholder of such a field still changes.
bool isTypedText(const QObject* object, const char* property) {
  return qstrcmp(property, "text") == 0 &&
         (qobject_cast<const QLineEdit*>(object) || qobject_cast<const QTextEdit*>(object) ||
          qobject_cast<const QPlainTextEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object));
}

// Holds a bare object pointer, so changes must be applied before their objects can be deleted.
struct Change {
  QObject* object;
  QMetaProperty property;
  QString text;
};

// The noted texts of `object`'s properties, in the language installed now.
std::vector<Change> retranslated(const LanguageState& s, QObject* object) {
  std::vector<Change> changes;
  static const char* const kProperties[] = {"windowTitle", "toolTip",          "statusTip",       "whatsThis",
                                            "text",        "title",            "suffix",          "prefix",
                                            "specialValueText", "placeholderText", "informativeText", "labelText"};
  const QMetaObject* meta = object->metaObject();
  for (const char* name : kProperties) {
    const int index = meta->indexOfProperty(name);
    if (index < 0 || isTypedText(object, name)) continue;
    // Owners set this property on objects whose text must stay as it is, whatever the notes hold.
    if (qstrcmp(name, "text") == 0 && object->property(kFixedTextProperty).toBool()) continue;
    const QMetaProperty property = meta->property(index);
    if (!property.isWritable() || property.metaType().id() != QMetaType::QString) continue;
    const QString text = property.read(object).toString();
    if (text.isEmpty()) continue;
    const QString again = translatedAgain(s, text);
    // An empty result means that the text was never noted, for instance a file name, and it is
    // left alone. Equal texts are skipped to spare needless change signals.
    if (!again.isEmpty() && again != text) changes.push_back({object, property, again});
  }
  return changes;
}

void apply(const std::vector<Change>& changes) {
  for (const Change& c : changes) c.property.write(c.object, c.text);
}

// Header items are not QObjects with properties, so retranslated() cannot reach them. The cells
// are not touched here. A column without a header item of its own gives null.
void retranslateTable(const LanguageState& s, QTableWidget* table) {
  for (int column = 0; column < table->columnCount(); ++column) {
    QTableWidgetItem* header = table->horizontalHeaderItem(column);
    if (header == nullptr) continue;
    if (const QString again = translatedAgain(s, header->text()); !again.isEmpty()) header->setText(again);
    if (const QString again = translatedAgain(s, header->toolTip()); !again.isEmpty()) header->setToolTip(again);
  }
}

// A chart is a graphics item and not a widget, so it is missing from allWidgets() and is reached
// through its view.
void retranslateChart(const LanguageState& s, QChart* chart) {
  if (const QString again = translatedAgain(s, chart->title()); !again.isEmpty()) chart->setTitle(again);
  for (QAbstractAxis* axis : chart->axes()) {
    if (const QString again = translatedAgain(s, axis->titleText()); !again.isEmpty()) axis->setTitleText(again);
  }
  for (QAbstractSeries* series : chart->series()) {
    if (const QString again = translatedAgain(s, series->name()); !again.isEmpty()) series->setName(again);
  }
}

// Every noted text of every widget and menu entry, in the language installed now. The
// menu entries are read first and set last: a dock's new title resets the text of the
// entry that shows it.
void retranslateAll(const LanguageState& s) {
  const QWidgetList widgets = QApplication::allWidgets();
  QSet<QObject*> entries;
  std::vector<Change> entryChanges;
  const auto readEntry = [&](QAction* entry) {
    if (entry == nullptr || entries.contains(entry)) return;
    entries.insert(entry);
    const std::vector<Change> changes = retranslated(s, entry);
    entryChanges.insert(entryChanges.end(), changes.begin(), changes.end());
  };
  for (QWidget* widget : widgets) {
    for (QAction* entry : widget->actions()) readEntry(entry);
    // An action may be a widget's child without being among its actions(), as a dock's toggle
    // entry is. The set keeps an action found in several places, such as a menu and a toolbar,
    // from being read twice.
    for (QAction* entry : widget->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) readEntry(entry);
  }
  for (QWidget* widget : widgets) {
    apply(retranslated(s, widget));
    if (auto* table = qobject_cast<QTableWidget*>(widget)) retranslateTable(s, table);
    if (auto* view = qobject_cast<QChartView*>(widget); view != nullptr && view->chart() != nullptr) {
      retranslateChart(s, view->chart());
    }
  }
  apply(entryChanges);
}

// Swaps the translators only; texts already on screen keep their language until retranslateAll()
// runs.
void install(LanguageState& s, const QString& language) {
  for (QTranslator** translator : {&s.own, &s.qt}) {
    if (*translator == nullptr) continue;
    QCoreApplication::removeTranslator(*translator);
    delete *translator;
    *translator = nullptr;
  }
  // Qt's own texts are English in its source, so English needs no file for them.
  if (language != kEnglish) {
    // Qt's own dialogs, when Qt's translations are installed (Debian: qt6-translations-l10n).
    auto* qt = new QTranslator(&s);
    if (qt->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(qt);
      s.qt = qt;
    } else {
      delete qt;
    }
  }
  auto* own = new NotingTranslator(s, &s);
  // Built into the program; the English file holds the plural forms.
  (void)own->load(QStringLiteral(":/i18n/mahjong-replay_") + language + QStringLiteral(".qm"));
  // Qt asks the translator installed last first, so the program's own texts, kQtTexts among them,
  // win over Qt's file.
  QCoreApplication::installTranslator(own);
  s.own = own;
  s.shown = language;
}

}  // namespace

// Goes by the language alone: zh_TW and zh_CN both give Chinese, while ja_JP gives English.
QString languageForLocale(const QLocale& locale) {
  return locale.language() == QLocale::Chinese ? kChinese : kEnglish;
}

QString systemLanguage() {
  const QLocale system = QLocale::system();
  // The first interface language counts, as it can differ from the locale used for dates and
  // numbers; the locale itself is used only when the list is empty.
  const QStringList ui = system.uiLanguages();
  return languageForLocale(ui.isEmpty() ? system : QLocale(ui.front()));
}

QString languageFor(LanguageChoice choice) {
  switch (choice) {
    case LanguageChoice::kEnglish: return kEnglish;
    case LanguageChoice::kChinese: return kChinese;
    case LanguageChoice::kSystem: break;
  }
  return systemLanguage();
}

QString choiceName(LanguageChoice choice) {
  switch (choice) {
    case LanguageChoice::kEnglish: return kEnglish;
    case LanguageChoice::kChinese: return kChinese;
    case LanguageChoice::kSystem: break;
  }
  return QStringLiteral("system");
}

// The inverse of choiceName(). Any name other than the two languages' gives kSystem, so an unknown
// setting falls back to the desktop's language.
LanguageChoice choiceFromName(const QString& name) {
  if (name == kEnglish) return LanguageChoice::kEnglish;
  if (name == kChinese) return LanguageChoice::kChinese;
  return LanguageChoice::kSystem;
}

// Installs without retranslating, so widgets made before this call keep their texts. With
// useSettings false the stored choice is neither read here nor written by setLanguage().
// QSettings() depends on the application's organization and name being set already.
void startLanguage(bool useSettings) {
  LanguageState* s = state();
  if (s == nullptr) return;
  s->useSettings = useSettings;
  s->choice = useSettings ? choiceFromName(QSettings().value(kSettingsKey).toString()) : LanguageChoice::kSystem;
  s->started = true;
  install(*s, languageFor(s->choice));
}

void setLanguage(LanguageChoice choice) {
  LanguageState* s = state();
  if (s == nullptr) return;
  s->choice = choice;
  if (s->useSettings) QSettings().setValue(kSettingsKey, choiceName(choice));
  const QString language = languageFor(choice);
  // A new choice can mean the same language: going from English to System on an English desktop
  // changes no text, only the choice. Before the first install `started` is false, so the
  // translators are installed even if the language equals the initial `shown`.
  if (s->started && language == s->shown) {
    for (const QPointer<LanguageWatcher>& watcher : s->watchers) {
      if (watcher) watcher->run();  // the menu's check marks
    }
    return;
  }
  s->started = true;
  install(*s, language);
  // Must follow install(), since it translates through the translators installed now.
  retranslateAll(*s);
  // Qt's own widgets (standard buttons, dialogs) set their texts again on this event.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  s->watchers.removeAll(nullptr);
  // A refresh may call onLanguageChange(), which changes the list, so the walk goes over a copy.
  // The refreshes come last and so have the final say over texts set by the steps above.
  const QList<QPointer<LanguageWatcher>> watchers = s->watchers;
  for (const QPointer<LanguageWatcher>& watcher : watchers) {
    if (watcher) watcher->run();
  }
}

LanguageChoice languageChoice() {
  const LanguageState* s = state();
  return s != nullptr ? s->choice : LanguageChoice::kSystem;
}

QString currentLanguage() {
  const LanguageState* s = state();
  return s != nullptr ? s->shown : kEnglish;
}

// The refresh is not run at registration, so the owner sets its first texts itself. It also runs
// when only the choice changes. Without an application or an owner the call does nothing.
void onLanguageChange(QObject* owner, std::function<void()> refresh) {
  LanguageState* s = state();
  if (s == nullptr || owner == nullptr) return;
  s->watchers.removeAll(nullptr);
  s->watchers.push_back(new LanguageWatcher(owner, std::move(refresh)));
}

// The entries belong to the window, the group and the watcher to this object. The check marks
// start from the current choice, so the language should be started before the menu is made.
LanguageMenu::LanguageMenu(QWidget* window, QMenu* view) : QObject(window) {
  QMenu* menu = view->addMenu(tr("&Language"));
  menu->setObjectName("menuLanguage");
  group_ = new QActionGroup(this);
  group_->setExclusive(true);
  struct Entry {
    const char* name;
    LanguageChoice choice;
    QString text;
    QString tip;
  };
  // Each language by its own name, so that it can be found whatever is shown.
  const Entry entries[] = {
      {"actionLanguageSystem", LanguageChoice::kSystem, tr("&System"),
       tr("The desktop's language: Chinese for a Chinese locale, English for any other")},
      {"actionLanguageEnglish", LanguageChoice::kEnglish, QStringLiteral("&English"), tr("Show the window in English")},
      {"actionLanguageChinese", LanguageChoice::kChinese, QString::fromUtf8("中文(&C)"),
       tr("Show the window in Traditional Chinese")},
  };
  for (const Entry& e : entries) {
    auto* entry = new QAction(e.text, window);
    entry->setObjectName(QString::fromLatin1(e.name));
    entry->setCheckable(true);
    entry->setChecked(languageChoice() == e.choice);
    entry->setToolTip(e.tip);
    entry->setStatusTip(e.tip);
    // The choice travels with the entry as a number; the handler and the refresh below both cast
    // it back.
    entry->setData(static_cast<int>(e.choice));
    group_->addAction(entry);
    menu->addAction(entry);
  }
  connect(group_, &QActionGroup::triggered, this,
          [](QAction* entry) { setLanguage(static_cast<LanguageChoice>(entry->data().toInt())); });
  onLanguageChange(this, [this] {
    for (QAction* entry : group_->actions()) {
      // setChecked() does not emit triggered, so updating the marks here does not call
      // setLanguage() again.
      entry->setChecked(static_cast<LanguageChoice>(entry->data().toInt()) == languageChoice());
    }
  });
}

#include "language.moc"
