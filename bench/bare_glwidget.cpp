// The reference for the window's start-up: a bare QOpenGLWidget program that paints
// one white frame and quits once it is on screen.

#include <GL/gl.h>

#include <QApplication>
#include <QOpenGLWidget>
#include <QTimer>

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
  QApplication app(argc, argv);
  WhitePanel panel;
  panel.resize(584, 563);
  QObject::connect(&panel, &QOpenGLWidget::frameSwapped, &app, [] { QTimer::singleShot(0, qApp, &QApplication::quit); });
  panel.show();
  return app.exec();
}
