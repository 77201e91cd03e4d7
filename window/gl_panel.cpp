#include "window/gl_panel.h"

#include <GL/gl.h>

#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cmath>

#include "gl/texture_app.h"

QRect GlPanel::proportionalRect(const QSize& size) {
  const TableRect table = proportionalTable(size.width(), size.height());
  return QRect(table.x, table.y, table.width, table.height);
}

GlPanel::GlPanel(QWidget* parent) : QOpenGLWidget(parent) {
  // The table is opaque and drawn without depth or stencil tests: ask for no alpha or
  // stencil planes. The default version and profile keep the fixed-function pipeline.
  QSurfaceFormat surface = format();
  surface.setAlphaBufferSize(0);
  surface.setStencilBufferSize(0);
  setFormat(surface);
  setFocusPolicy(Qt::StrongFocus);
}

GlPanel::~GlPanel() {
  releaseTextures();
  // The base class destroys the context after this part of the panel is gone: its
  // signal must find no slot of ours by then.
  if (context() != nullptr) disconnect(context(), nullptr, this, nullptr);
}

void GlPanel::initializeGL() {
  // Direct: the context is still there while the signal is handled.
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &GlPanel::releaseTextures, Qt::DirectConnection);
}

void GlPanel::releaseTextures() {
  if (context() == nullptr || !TextureApp::texturesAreLoaded()) return;
  makeCurrent();
  TextureApp::releaseTextures();
  doneCurrent();
}

void GlPanel::paintGL() {
  // QOpenGLWidget has made the context current and set the viewport to the whole panel;
  // the clear still covers all of it, so the bars beside a proportional table are white.
  if (keepProportions_) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)));
    const QRect table = proportionalRect(pixels);
    // OpenGL counts rows from the bottom.
    glViewport(table.x(), pixels.height() - table.y() - table.height(), table.width(), table.height());
  }
  ScopedCanvas scoped(canvas_);
  emit paint();
}

GlPanel::OutsidePaint::OutsidePaint(GlPanel& panel)
    : panel_(panel), current_(panel.context() != nullptr && panel.isValid()), previousCanvas_(&currentCanvas()) {
  if (current_) {
    panel_.makeCurrent();
    setCurrentCanvas(&panel_.canvas_);
  } else {
    setCurrentCanvas(nullptr);
  }
}

GlPanel::OutsidePaint::~OutsidePaint() {
  setCurrentCanvas(previousCanvas_);
  if (current_) panel_.doneCurrent();
}
