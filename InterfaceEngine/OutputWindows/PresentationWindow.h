#pragma once
// Plays an animation in real time, full screen, on the monitor that shows
// the main window. While it is open the main loop's per-frame step advances
// the presentation by the real time since the previous pass and draws one
// frame into this window (the main window ignores input meanwhile). Enter
// pauses and resumes, Esc closes; both act when the key is released.
//
// Use: PresentationWindow::Start(presentation) with a built presentation.
// The window owns the presentation; closing (Esc or any close request) frees
// both and gives the editor back. A window that cannot be set up reports
// why, frees what it made and leaves the editor as it was.
#include "InteractionEngine/OutputWindow.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class OpenGlContext;
class OutputSurface;
class Presentation;

class PresentationWindow : public OutputWindow
{
public:
    static constexpr const char* ClassName = "PresentationWindow";
    static constexpr const char* Title = "Talvermind Zavu presentation window";
    static constexpr const char* CreateErrorText = "Error in creating a presentation window";
    static constexpr const char* ChoosePixelFormatErrorText = "Unable to choose a pixel format";
    static constexpr const char* SetPixelFormatErrorText = "Unable to set a pixel format";
    static constexpr const char* PlayErrorText = "Error in playing the presentation";

    explicit PresentationWindow(std::unique_ptr<Presentation> presentation);
    ~PresentationWindow() override;
    PresentationWindow(const PresentationWindow&) = delete;
    PresentationWindow& operator=(const PresentationWindow&) = delete;

    // Creates a window for the presentation and shows it. true: playing (the
    // window deletes itself when it closes); false: the failure was shown to
    // the user and the presentation freed. Null plays nothing.
    static bool Start(std::unique_ptr<Presentation> presentation);

    // Creates the window over the monitor with its context sharing the
    // editor's textures, registers it with the interaction engine and enters
    // the first stop. false, with the failure shown to the user and
    // everything undone (the presentation freed, the editor's context
    // current, the main window enabled): the caller then deletes the object.
    bool Show();
    // Advances the presentation by the time since the previous call and
    // draws it.
    void UpdateTimer();
    // Enter: pause or resume.
    void StopResumeKeyPressed();
    // The closing steps (also run by Esc and by any close request): the
    // editor's context current again, the presentation freed, the main
    // window enabled; then the object is deleted.
    void Close();

    void RenderFrame() override;
    Presentation* GetPresentation() const override { return presentation_.get(); }
    OpenGlContext* GetOpenGlHdc() const { return hglrc_.get(); }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

private:
    // Undoes what Show made, frees the presentation; nothing is deleted.
    void tearDown();
    bool fail(const std::string& text);

    OutputSurface* hwnd_ = nullptr; // deleted through Qt once closed
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<OpenGlContext> hglrc_;
    std::chrono::steady_clock::time_point lastTime_;
    std::unique_ptr<Presentation> presentation_;
    // The context current before Show, made current again when there is no
    // editor context (tests, tools); not owned.
    OpenGlContext* previousContext_ = nullptr;
    bool isRegistered_ = false;
    bool isMainWindowDisabled_ = false;
    bool isTornDown_ = false;
};
