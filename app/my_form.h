#pragma once
// The viewer's window: the table on the OpenGL panel, the status labels around it, and
// the top row with the hand and turn boxes, the step interval and Pause/Start.
//
// Playing means timer1 is running; paused means it is stopped while button1 is enabled;
// ended means both are off. The hand and turn boxes jump only while paused. Writes to a
// box that change its value raise its change handler at once, nested inside the code
// that wrote, so the status refresh after a hand jump can cause a turn jump.

#include <QWidget>
#include <cstdint>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class QDoubleSpinBox;
class QIcon;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class GlPanel;
class Subject;

// The longest file name the start-up dialogue takes, in bytes.
inline constexpr std::size_t kMaxTypedFileName = 4096;

// The start-up dialogue: writes "Enter file name: " to `out` and reads one
// whitespace-delimited word from `in`; "test2.csv" when the input ends first. A word
// longer than kMaxTypedFileName is refused (nothing, with the rest left unread), and
// never more than that is held.
std::optional<std::string> askFileName(std::istream& in, std::ostream& out);

// The window's own icon, 32 x 32: a mahjong tile drawn in code.
QIcon windowIcon32();

// Controls are placed in design pixels of a 144-dpi layout; one design pixel is two
// thirds of a logical pixel.
int fromDesign(int designPixels);

class MyForm : public QWidget {
  Q_OBJECT

 public:
  // Shows `subject`, which must outlive the window; the caller has loaded it and set
  // morvane::morvane. The window starts playing: the first step comes one interval
  // after the event loop starts.
  explicit MyForm(Subject& subject, QWidget* parent = nullptr);
  ~MyForm() override;
  MyForm(const MyForm&) = delete;
  MyForm& operator=(const MyForm&) = delete;

  // Shows `line` in the banner above the table, under any lines it shows already, and
  // on standard error. The window grows by what the banner takes, so the table keeps
  // its size.
  void showProblem(const std::string& line);
  // The banner's line for pictures that could not be loaded; nothing when none is named.
  void showMissingPictures(const std::vector<std::string>& names);
  // True once the banner has shown anything.
  bool reportedProblem() const { return banner_ != nullptr; }
  // The banner, made when it first has something to show.
  QLabel* banner() const { return banner_; }

  // The status refresh: labels, hand and turn boxes, then the panel is invalidated.
  // (Hides QWidget::update on purpose; Qt calls its own non-virtually.)
  void update();

  // Event handlers, public so that tests can drive them as the toolkit would.
  void timer1_Tick();
  void button1_Click();
  void numericUpDown1_ValueChanged();
  void NumericUpDown2_ValueChanged();
  void NumericUpDown3_ValueChanged();
  void lumooglPanelControl1_Paint();

  GlPanel* lumooglPanelControl1 = nullptr;
  QTimer* timer1 = nullptr;
  QLabel* label1 = nullptr;
  QLabel* label2 = nullptr;
  QLabel* label3 = nullptr;
  QLabel* label4 = nullptr;
  QLabel* label5 = nullptr;
  QPushButton* button1 = nullptr;
  QLabel* label6 = nullptr;
  QDoubleSpinBox* numericUpDown1 = nullptr;
  QSpinBox* numericUpDown2 = nullptr;
  QLabel* label7 = nullptr;
  QLabel* label8 = nullptr;
  QLabel* label9 = nullptr;
  QLabel* label10 = nullptr;
  QSpinBox* numericUpDown3 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Which edges of the window a control keeps its distance to; along a free axis it
  // moves by half of the window's change of size.
  enum Anchor : unsigned { kTop = 1, kBottom = 2, kLeft = 4, kRight = 8 };
  struct Placement {
    QWidget* control;
    QRect design;     // logical pixels, at the design client size
    unsigned anchor;  // Anchor bits
    bool autoSize;    // sizes itself to its contents; grows away from its anchored edges
    bool dockTop;     // spans the window's width at the top
  };

  void InitializeComponent();
  // Per-frame view: cleared to white, the table's 100 x 100 orthographic view.
  void glInit();
  QLabel* makeLabel(const QString& text, const QFont& font, QRect design, unsigned anchor);
  void place(const Placement& placement);
  void placeAll();
  // Writes `value` into a box unless the box cannot hold it.
  static void writeBox(QSpinBox* box, std::int64_t value);
  int turnBoxMaximum() const;

  // Logical pixels the banner takes at the top of the window; 0 without one.
  int bannerHeight() const;

  Subject& subject_;
  std::vector<Placement> placements_;
  QLabel* banner_ = nullptr;
  // Whether the first paint has looked for pictures that failed to load.
  bool picturesChecked_ = false;
  // The turn box's value right after the last turn jump.
  int prev_ = 0;
};
