#pragma once
// The OpenGL panel the table is drawn on: a QOpenGLWidget whose paint signal runs with
// the panel's context current, the viewport over the whole panel and the OpenGL canvas
// current, and which can lend that context to drawing done outside paint.

#include <QOpenGLWidget>

#include "gl/gl_canvas.h"

class GlPanel : public QOpenGLWidget {
  Q_OBJECT

 public:
  explicit GlPanel(QWidget* parent = nullptr);
  // Gives back the table's textures while the panel's context still exists.
  ~GlPanel() override;

  // Draw the table at its design aspect ratio, centred, instead of stretched over the
  // whole panel.
  void setKeepProportions(bool keep) { keepProportions_ = keep; }
  bool keepProportions() const { return keepProportions_; }
  // The part of a panel of `size` the table takes when it keeps its proportions.
  static QRect proportionalRect(const QSize& size);

  // Makes the panel's context and the OpenGL canvas current for the life of this object
  // (a turn jump draws between its steps, outside paint). Before the panel has a context
  // the drawing goes to the null canvas: nothing is drawn, nothing fails.
  class OutsidePaint {
   public:
    explicit OutsidePaint(GlPanel& panel);
    ~OutsidePaint();
    OutsidePaint(const OutsidePaint&) = delete;
    OutsidePaint& operator=(const OutsidePaint&) = delete;

   private:
    GlPanel& panel_;
    bool current_;
    Canvas* previousCanvas_;
  };

 signals:
  // Emitted once per frame from paintGL; the frame is presented after it returns.
  void paint();

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  // The table's textures live in this panel's context: they go with it, and the next
  // paint (in this context or another) loads them again.
  void releaseTextures();

  GlCanvas canvas_;
  bool keepProportions_ = false;
};
