#pragma once
// The OpenGL context seam. Qt's OpenGL headers stay inside OpenGlContext.cpp,
// so render code that includes glew.h can use this header too.
#include <cstdint>
#include <memory>

class QWindow;

class OpenGlContext
{
public:
    ~OpenGlContext();
    OpenGlContext(const OpenGlContext&) = delete;
    OpenGlContext& operator=(const OpenGlContext&) = delete;

    // A compatibility-profile 2.1 context that draws into a QWindow.
    static std::unique_ptr<OpenGlContext> CreateForWindow(QWindow* window, OpenGlContext* shareWith = nullptr);
    // A context on an off-screen surface that draws into a framebuffer object
    // of the given size with a depth buffer; the object is bound on MakeCurrent.
    static std::unique_ptr<OpenGlContext> CreateOffscreen(int width, int height, OpenGlContext* shareWith = nullptr);

    bool MakeCurrent();
    void DoneCurrent();
    void SwapBuffers();
    // Off-screen contexts: replaces the framebuffer object by one of a new size.
    bool ResizeFramebuffer(int width, int height);
    int FramebufferWidth() const;
    int FramebufferHeight() const;
    bool IsOffscreen() const;
    // A number no other context of this process has had: what is kept for one
    // context (its buffer objects) is told apart from another's by it.
    std::uint64_t GetSerial() const { return serial_; }
    // Whether the context of that serial still exists.
    static bool IsAlive(std::uint64_t serial);
    bool IsCurrent() const;

    // True when any OpenGL context is current on this thread.
    static bool HasCurrent();
    // The context of this seam that is current on this thread, or null.
    static OpenGlContext* Current();

    // GLEW: loads the entry points once a context is current; false when that failed.
    static bool InitialiseGlew();
    static bool HasOpenGl21();
    static bool HasPixelBufferObjects();

private:
    OpenGlContext();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint64_t serial_;
};
