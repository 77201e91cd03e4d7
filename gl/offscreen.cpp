/*
 * Makes an OpenGL context without a window, lets callers draw into a framebuffer object in it,
 * reads the pixels back and writes RGBA pixels as PNG. A context goes from create through drawing
 * to readPixels, whose result has the row order that writePng expects. The framebuffer entry
 * points sit in one process-wide table that create fills, and makeCurrent and the destructor go
 * through it. The PNG part needs no OpenGL: it streams rows into an OutputFile and commits only
 * after libpng has finished.
 */
#include "gl/offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// Framebuffer objects are not in the OpenGL 1.x headers' exports; they come from EGL.
struct FramebufferFunctions {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

  // True only when all nine lookups gave a pointer, so later code calls them without testing each
  // one.
  bool load() {
    genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
    deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(eglGetProcAddress("glDeleteFramebuffers"));
    bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
    genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
    deleteRenderbuffers =
        reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(eglGetProcAddress("glDeleteRenderbuffers"));
    bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
    renderbufferStorage =
        reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(eglGetProcAddress("glRenderbufferStorage"));
    framebufferRenderbuffer =
        reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(eglGetProcAddress("glFramebufferRenderbuffer"));
    checkFramebufferStatus =
        reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(eglGetProcAddress("glCheckFramebufferStatus"));
    return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers && deleteRenderbuffers &&
           bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer && checkFramebufferStatus;
  }
};

// Empty until a create has got as far as a current context, which is why the destructor tests a
// pointer before using it.
FramebufferFunctions fbo;

// eglGetError reports on the latest EGL call in this thread and resets the code, so this must run
// before any other EGL call. A failed allocation, for example, reads "0x3003".
std::string eglFailure(const char* what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
  return std::string("no OpenGL available: ") + what + " failed (EGL error " + code + ")";
}

// The libpng part of writing. An error comes back through longjmp, so nothing here
// has a destructor; the caller releases the structures and the file.
bool writeRows(std::FILE* file, png_structp png, png_infop info, int width, int height, png_bytepp rows) {
  // Must come before the other libpng calls: an error in any of them lands here a second time with
  // a nonzero value, and the function returns false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // A table is mostly flat colour: the fastest compression of unfiltered rows packs it
  // well (smaller and several times faster than choosing a filter per row).
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  // Only the pointers are handed over; the row table and the pixels must stay alive until
  // png_write_png returns.
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

// Each handle is stored in `self` as soon as it is usable, so an early return lets the destructor
// release exactly what was made so far.
std::unique_ptr<OffscreenContext> OffscreenContext::create(int width, int height, std::string& error) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    error = "picture size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1.." +
            std::to_string(kMaxSide);
    return nullptr;
  }
  std::unique_ptr<OffscreenContext> self(new OffscreenContext());
  self->width_ = width;
  self->height_ = height;

  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) {
    error = eglFailure("eglGetPlatformDisplay (Mesa surfaceless)");
    return nullptr;
  }
  if (!eglInitialize(display, nullptr, nullptr)) {
    error = eglFailure("eglInitialize");
    return nullptr;
  }
  // Stored only once initialised: the destructor takes a null display to mean there is nothing to
  // release.
  self->display_ = display;
  // EGL starts out with OpenGL ES as the current API; without this call eglCreateContext would not
  // make a desktop OpenGL context.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    error = eglFailure("eglBindAPI(OpenGL)");
    return nullptr;
  }
  // Surfaceless configurations offer pbuffers, not windows (the default asked for).
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount)) {
    error = eglFailure("eglChooseConfig(OpenGL)");
    return nullptr;
  }
  // Finding no match is not an EGL error: the call above succeeds with a count of 0, so this needs
  // its own message.
  if (configCount < 1) {
    error = "no OpenGL available: EGL offers no OpenGL configuration";
    return nullptr;
  }
  // 2.1 has the fixed-function pipeline the drawing uses.
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    error = eglFailure("eglCreateContext(OpenGL 2.1)");
    return nullptr;
  }
  self->context_ = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    error = eglFailure("eglMakeCurrent without a surface");
    return nullptr;
  }
  if (!fbo.load()) {
    error = "no OpenGL available: framebuffer objects are not supported";
    return nullptr;
  }
  // The driver's limit can be lower than kMaxSide: a width of 8192 passes the first check but is
  // refused here if the driver stops at 4096.
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSide);
  if (width > maxSide || height > maxSide) {
    error = "picture size " + std::to_string(width) + "x" + std::to_string(height) +
            " is larger than this OpenGL allows (" + std::to_string(maxSide) + ")";
    return nullptr;
  }

  GLuint framebuffer = 0;
  GLuint buffers[2] = {0, 0};
  fbo.genFramebuffers(1, &framebuffer);
  fbo.genRenderbuffers(2, buffers);
  // Recorded before the completeness check, so that a failure there still deletes all three
  // objects.
  self->framebuffer_ = framebuffer;
  self->colorBuffer_ = buffers[0];
  self->depthBuffer_ = buffers[1];
  fbo.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  fbo.bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
  fbo.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
  fbo.bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
  fbo.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
  const GLenum status = fbo.checkFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", status);
    error = std::string("the offscreen framebuffer is incomplete (status ") + code + ")";
    return nullptr;
  }
  // With no surface there is no window size for the viewport to start from, so it is set by hand.
  glViewport(0, 0, width, height);
  return self;
}

// Deleting acts on the current context, so this one is made current first. Afterwards no context
// is current in the thread: another OffscreenContext needs makeCurrent before it is used again.
OffscreenContext::~OffscreenContext() {
  auto display = static_cast<EGLDisplay>(display_);
  if (!display) return;
  auto context = static_cast<EGLContext>(context_);
  if (context && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) && fbo.deleteFramebuffers) {
    fbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (framebuffer_) fbo.deleteFramebuffers(1, &framebuffer_);
    const GLuint buffers[2] = {colorBuffer_, depthBuffer_};
    if (colorBuffer_ || depthBuffer_) fbo.deleteRenderbuffers(2, buffers);
  }
  // Released before it is destroyed, since EGL puts off destroying a context that is still
  // current.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context) eglDestroyContext(display, context);
  // No eglTerminate: the display is one per process, shared by every context made on
  // it, and terminating it would unload the driver under them. It goes at exit.
}

bool OffscreenContext::makeCurrent() {
  auto display = static_cast<EGLDisplay>(display_);
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_))) return false;
  fbo.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
  return true;
}

// Reads whatever framebuffer is bound in the current context; call makeCurrent first if another
// context may have taken over.
std::vector<std::uint8_t> OffscreenContext::readPixels() {
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height_));
  glFinish();
  // Rows must be packed tightly to fit the buffer: at width 3 a row is 12 bytes, which an
  // alignment of 8 would stretch to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<std::uint8_t> topDown(bottomUp.size());
  // OpenGL's row 0 is the bottom one. With a height of 4, y = 0 copies row 3 and y = 3 copies row
  // 0.
  for (int y = 0; y < height_; ++y) {
    std::memcpy(topDown.data() + static_cast<std::size_t>(y) * rowBytes,
                bottomUp.data() + static_cast<std::size_t>(height_ - 1 - y) * rowBytes, rowBytes);
  }
  return topDown;
}

bool writePng(OutputFile& out, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  // The row pointers below rely on this exact size: a 2x3 picture needs 8 bytes a row and 24 in
  // all.
  if (width < 1 || height < 1 || rgba.size() != rowBytes * static_cast<std::size_t>(height)) {
    error = "internal error: the pixels do not match the picture size";
    return false;
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // The cast only satisfies libpng's parameter type; writing does not change the pixels.
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(rgba.data() + static_cast<std::size_t>(y) * rowBytes);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Cleared so that a stale error from earlier is not given as the reason, and saved again before
  // the clean-up below can change it.
  errno = 0;
  const bool ok = info && writeRows(out.stream(), png, info, width, height, rows.data());
  const int why = errno;
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    const std::string& name = out.target().name;
    error = "cannot write " + (name == "-" ? std::string("standard output") : name) + ": " +
            (why ? std::strerror(why) : "writing the PNG failed");
    // Nothing is committed here, so a regular file being replaced keeps its old contents, and the
    // OutputFile's destructor removes any temporary.
    return false;
  }
  // Bytes still buffered in the stream are flushed here, so a full disk may show up only now.
  return out.commit(error);
}

// An empty string from resolveOutput means success. If opening fails, `out` is null, `error` is
// already set and nothing is written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
  OutputTarget target;
  error = resolveOutput(path, target);
  if (!error.empty()) return false;
  std::unique_ptr<OutputFile> out = OutputFile::open(target, error);
  return out && writePng(*out, width, height, rgba, error);
}
