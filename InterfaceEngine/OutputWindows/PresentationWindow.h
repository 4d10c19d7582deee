#pragma once
// Plays an animation in real time, full screen, on the monitor that shows
// the main window. While it is open the main loop's per-frame step advances
// the presentation by the real time since the previous pass and draws one
// frame into this window (the main window ignores input meanwhile); an
// exposed window shows its frame again, paused or not. Enter pauses and
// resumes, Esc closes; both act when the key is released.
//
// Use: PresentationWindow::Start(presentation) with a built presentation.
// The window owns the presentation; closing (Esc or any close request) frees
// both and gives the editor back. A window that cannot be set up reports
// why, frees what it made and leaves the editor as it was. The lifecycle is
// MonitorOutputWindow's.
#include "InterfaceEngine/OutputWindows/MonitorOutputWindow.h"

#include <chrono>
#include <memory>

class Presentation;

class PresentationWindow : public MonitorOutputWindow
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

    // Creates a window for the presentation and shows it. true: playing (the
    // window deletes itself when it closes); false: the failure was shown to
    // the user and the presentation freed. Null plays nothing.
    static bool Start(std::unique_ptr<Presentation> presentation);

    // Advances the presentation by the time since the previous call and
    // draws it.
    void UpdateTimer();
    // Enter: pause or resume.
    void StopResumeKeyPressed();

    Presentation* GetPresentation() const override { return presentation_.get(); }

protected:
    // The animation renders at the monitor's size.
    void onSized() override;
    void onContextCurrent() override;
    // The first stop through a real phase change (pie-chart rows, a 2D frame).
    void onShown() override;
    void advance() override { UpdateTimer(); }
    // The frame where the presentation stands, paused or not.
    void drawAgain() override;
    void onKeyUp(int key) override;
    // The pie charts get their editor textures back; the presentation is freed.
    void onClosing() override;

private:
    std::chrono::steady_clock::time_point lastTime_;
    std::unique_ptr<Presentation> presentation_;
};
