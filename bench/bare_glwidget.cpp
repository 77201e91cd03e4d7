// The reference for the window's start-up: a bare QOpenGLWidget program that paints
// one white frame and quits once it is on screen. With --with-label the panel is a child
// under a label, as the viewer's is, so the toolkit composes it with other widgets.

#include <GL/gl.h>

#include <QApplication>
#include <QLabel>
#include <QOpenGLWidget>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {

class WhitePanel : public QOpenGLWidget {
 protected:
  void paintGL() override {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool withLabel = argc > 1 && std::strcmp(argv[1], "--with-label") == 0;
  QApplication app(argc, argv);
  QWidget window;
  window.resize(584, 563);
  WhitePanel* panel = new WhitePanel;
  if (withLabel) {
    panel->setParent(&window);
    panel->setGeometry(0, 0, 584, 563);
    QLabel* label = new QLabel("p0", &window);
    label->move(10, 10);
    label->raise();
  }
  QObject::connect(panel, &QOpenGLWidget::frameSwapped, &app, [] { QTimer::singleShot(0, qApp, &QApplication::quit); });
  if (withLabel) {
    window.show();
  } else {
    panel->resize(584, 563);
    panel->show();
  }
  const int status = app.exec();
  if (!withLabel) delete panel;
  return status;
}
