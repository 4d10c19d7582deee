#pragma once
// An OpenGL context of a chosen pixel size that nobody sees, for off-screen
// work: the page image export renders its tiles in it and video generation
// every frame. It draws into a framebuffer object with a depth buffer on an
// off-screen surface, in a context that shares textures with the editor's,
// so the element and label textures the editor made are drawn here as they
// are. While it is active the main window is disabled.
//
// Use: new HiddenRenderWindow(width, height), Activate, renders through the
// render engine, Deactivate, which makes the previous context (the editor's)
// current again and deletes the object. One activation per object.
#include <memory>
#include <string>

class DisabledMainWindowControls;
class OpenGlContext;

class HiddenRenderWindow
{
public:
    HiddenRenderWindow(int width, int height);
    HiddenRenderWindow(const HiddenRenderWindow&) = delete;
    HiddenRenderWindow& operator=(const HiddenRenderWindow&) = delete;

    // Disables the main window, creates the context with its framebuffer of
    // width x height pixels and makes it current, with the viewport over the
    // whole framebuffer, alpha blending and line smoothing. Returns false,
    // with the previous context current again and the main window enabled,
    // when the size is not positive or the context or framebuffer cannot be
    // made (too large a frame, no OpenGL); the object then still waits for
    // its Deactivate. A second call does nothing and returns false. The
    // reason of a failure is kept for the user (GetError).
    bool Activate();
    // Why Activate failed, in the words the user is shown ("Unable to choose
    // a pixel format", ...); empty after a success.
    const std::string& GetError() const { return error_; }
    // Releases the context, makes the editor's context current again (or the
    // one that was current at Activate, when there is no editor), enables the
    // main window and deletes the object: it must not be used afterwards.
    void Deactivate();

    // The context frames are drawn in; null unless active. Swapping its
    // buffers does nothing: the frames stay in the framebuffer for read-back.
    OpenGlContext* GetOpenGlHdc() const { return hglrc_.get(); }
    bool IsActive() const { return hglrc_ != nullptr; }

    // Sets the interface hooks through which the page image export opens and
    // closes a hidden render window (one at a time).
    static void InstallHooks();
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

private:
    // Only Deactivate deletes the object.
    ~HiddenRenderWindow();
    // Enables the main window again and makes the earlier context current.
    void restoreEditor();

    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<OpenGlContext> hglrc_;
    // The context current before Activate, made current again when there is
    // no editor context (tests, tools); not owned.
    OpenGlContext* previousContext_ = nullptr;
    bool wasActivated_ = false;
    std::string error_;
    // The main window's own controls, not its dialogs (the video
    // generation window with its Stop button stays usable).
    std::unique_ptr<DisabledMainWindowControls> disabledControls_;
};
