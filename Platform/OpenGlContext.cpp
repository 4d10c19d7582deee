#include "Platform/OpenGlContext.h"

#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QSurfaceFormat>
#include <QtGui/QWindow>
#include <QtOpenGL/QOpenGLFramebufferObject>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

struct OpenGlContext::Impl
{
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> offscreen;
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
    QWindow* window = nullptr;
};

namespace
{
QSurfaceFormat compatibilityFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setSwapInterval(1);
    return format;
}

thread_local OpenGlContext* currentContext = nullptr;

// Mesa's software rasteriser allocates and frees its vertex buffers around
// every draw of the frame. With glibc's default thresholds each free hands the
// top of the heap back to the system and the next draw faults the pages in
// again: measured, over half of a zoomed-out frame of the largest page went to
// page faults and clearing fresh pages. Freed memory is kept for reuse instead
// (set once, before the first context).
void keepFreedMemory()
{
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
        return true;
    }();
    (void)kept;
}

// Automated runs can count the frames the program presents: the environment
// variable TALVERMIND_ZAVU_FRAME_LOG names a file to which every buffer swap
// appends a line with the time of the swap (microseconds of the monotonic
// clock, the one other processes read too) and the serial of the context
// that swapped. Null when no run asked for it.
std::FILE* frameLog()
{
    static std::FILE* const file = []() -> std::FILE* {
        const char* name = std::getenv("TALVERMIND_ZAVU_FRAME_LOG");
        if (!name || !*name)
            return nullptr;
        std::FILE* opened = std::fopen(name, "a");
        if (opened)
            std::setvbuf(opened, nullptr, _IOLBF, 256);
        return opened;
    }();
    return file;
}

void logSwap(std::uint64_t serial)
{
    std::FILE* file = frameLog();
    if (!file)
        return;
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::fprintf(file, "%lld %llu\n", static_cast<long long>(now.count()), static_cast<unsigned long long>(serial));
}

std::uint64_t lastSerial = 0;
std::unordered_set<std::uint64_t>& aliveSerials()
{
    static std::unordered_set<std::uint64_t> serials;
    return serials;
}
}

OpenGlContext::OpenGlContext() : impl_(std::make_unique<Impl>()), serial_(++lastSerial)
{
    keepFreedMemory();
    aliveSerials().insert(serial_);
}

bool OpenGlContext::IsAlive(std::uint64_t serial)
{
    return aliveSerials().count(serial) != 0;
}

OpenGlContext::~OpenGlContext()
{
    aliveSerials().erase(serial_);
    if (impl_->framebuffer && impl_->context)
    {
        // The framebuffer object must be released while its context is current.
        QOpenGLContext* previous = QOpenGLContext::currentContext();
        QSurface* previousSurface = previous ? previous->surface() : nullptr;
        if (impl_->context->makeCurrent(impl_->offscreen.get()))
            impl_->framebuffer.reset();
        if (previous && previous != impl_->context.get() && previousSurface)
            previous->makeCurrent(previousSurface);
        else
            impl_->context->doneCurrent();
    }
    else if (impl_->context && QOpenGLContext::currentContext() == impl_->context.get())
    {
        impl_->context->doneCurrent();
    }
    if (currentContext == this)
        currentContext = nullptr;
}

std::unique_ptr<OpenGlContext> OpenGlContext::CreateForWindow(QWindow* window, OpenGlContext* shareWith)
{
    if (!window)
        return nullptr;
    std::unique_ptr<OpenGlContext> result(new OpenGlContext());
    window->setSurfaceType(QSurface::OpenGLSurface);
    window->setFormat(compatibilityFormat());
    result->impl_->window = window;
    result->impl_->context = std::make_unique<QOpenGLContext>();
    result->impl_->context->setFormat(compatibilityFormat());
    if (shareWith)
        result->impl_->context->setShareContext(shareWith->impl_->context.get());
    if (!result->impl_->context->create())
        return nullptr;
    return result;
}

std::unique_ptr<OpenGlContext> OpenGlContext::CreateOffscreen(int width, int height, OpenGlContext* shareWith)
{
    std::unique_ptr<OpenGlContext> result(new OpenGlContext());
    result->impl_->offscreen = std::make_unique<QOffscreenSurface>();
    result->impl_->offscreen->setFormat(compatibilityFormat());
    result->impl_->offscreen->create();
    if (!result->impl_->offscreen->isValid())
        return nullptr;
    result->impl_->context = std::make_unique<QOpenGLContext>();
    result->impl_->context->setFormat(compatibilityFormat());
    if (shareWith)
        result->impl_->context->setShareContext(shareWith->impl_->context.get());
    if (!result->impl_->context->create())
        return nullptr;
    if (!result->MakeCurrent())
        return nullptr;
    if (!result->ResizeFramebuffer(width, height))
        return nullptr;
    return result;
}

bool OpenGlContext::ResizeFramebuffer(int width, int height)
{
    if (!impl_->offscreen || width <= 0 || height <= 0)
        return false;
    if (QOpenGLContext::currentContext() != impl_->context.get() && !MakeCurrent())
        return false;
    impl_->framebuffer.reset();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setInternalTextureFormat(0x8058 /* GL_RGBA8 */);
    impl_->framebuffer = std::make_unique<QOpenGLFramebufferObject>(width, height, format);
    if (!impl_->framebuffer->isValid())
    {
        impl_->framebuffer.reset();
        return false;
    }
    impl_->framebuffer->bind();
    return true;
}

bool OpenGlContext::MakeCurrent()
{
    bool ok = false;
    if (impl_->offscreen)
        ok = impl_->context->makeCurrent(impl_->offscreen.get());
    else if (impl_->window)
        ok = impl_->context->makeCurrent(impl_->window);
    if (!ok)
        return false;
    currentContext = this;
    if (impl_->framebuffer)
        impl_->framebuffer->bind();
    return true;
}

void OpenGlContext::DoneCurrent()
{
    impl_->context->doneCurrent();
    if (currentContext == this)
        currentContext = nullptr;
}

void OpenGlContext::SwapBuffers()
{
    if (impl_->window && impl_->window->isExposed())
    {
        impl_->context->swapBuffers(impl_->window);
        logSwap(serial_);
    }
}

int OpenGlContext::FramebufferWidth() const { return impl_->framebuffer ? impl_->framebuffer->width() : 0; }
int OpenGlContext::FramebufferHeight() const { return impl_->framebuffer ? impl_->framebuffer->height() : 0; }
bool OpenGlContext::IsOffscreen() const { return impl_->offscreen != nullptr; }
bool OpenGlContext::IsCurrent() const { return QOpenGLContext::currentContext() == impl_->context.get(); }

bool OpenGlContext::HasCurrent() { return QOpenGLContext::currentContext() != nullptr; }

OpenGlContext* OpenGlContext::Current()
{
    if (currentContext && currentContext->IsCurrent())
        return currentContext;
    return nullptr;
}
