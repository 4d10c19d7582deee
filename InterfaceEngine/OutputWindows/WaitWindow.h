#pragma once
// The progress dialog that generates a video file: it renders the animation
// off screen in a hidden render window and, on a 30 ms timer, passes each
// finished frame to the video writer and advances the animation by one frame
// time (VideoGeneration holds the loop). It shows the percentage and has a
// Stop button; the editor stays frozen meanwhile.
//
//   auto* wait = new WaitWindow();
//   wait->SetSizes(w, h, w, h, w, h);
//   wait->Show("Generating video file, please wait...", std::move(presentation), path, text, isWmv);
//
// The window owns the presentation from Show on and frees it at the end. The
// window is on the screen before the generation is set up: the set-up
// (hidden render window, first render, writer) follows the window's first
// painting. A set-up failure is reported to the user, frees what was made and
// closes the window: the editor keeps running. A failure during the
// generation is reported the same way. The video is written beside the path
// and replaces a file the user had there only once it is finished (or
// stopped): after a failure that file is as it was and nothing is left of
// the unfinished one.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

class HiddenRenderWindow;
class Presentation;
class QLabel;
class VideoGeneration;
class VideoWriter;
class VideoWriterThread;
struct ButtonInfo;

class WaitWindow : public InterfaceWindow
{
public:
    // Period of the frame loop's timer.
    static constexpr int TIMER_MILLISECONDS = 30;
    // How long one tick may work before the window handles its other
    // messages (Stop, painting) again. A tick that leaves work asks for the
    // next one at once, after those messages, rather than a whole timer
    // period later.
    static constexpr std::int64_t TICK_BUDGET_MICROSECONDS = 100000;
    // The set-up starts this long after Show at the latest, painted or not.
    static constexpr int SET_UP_AT_THE_LATEST_MILLISECONDS = 500;

    WaitWindow();
    ~WaitWindow() override;

    void SetSizes(int videoWidth, int videoHeight, int renderWidth, int renderHeight, int presentationWidth,
                  int presentationHeight);
    // Opens the window; the generation into the file at path (UTF-8) is set
    // up and started once the window has been painted. Returns false when
    // there is nothing to generate: the user has been told and the window is
    // closing.
    bool Show(const std::string& text, std::unique_ptr<Presentation> presentation, const std::string& path,
              const std::string& beginningText, bool isWmv);
    void OnStopButtonClick();
    void SetPercent(int percent);

    bool InstanceWindowProcedure(QEvent* event) override;

    // The window being generated, or null (tests and the program's end).
    static WaitWindow* GetCurrent() { return current_; }
    ButtonInfo* GetStopButton() const { return stopButton_; }
    QLabel* GetPercentLabel() const { return percentLabel_; }

private:
    class Parts;
    // Asks for the set-up among the window's events (once).
    void postSetUp();
    // Makes the hidden render window, the first frame and the writer, and
    // starts the frame loop.
    void setUp();
    // Reports a set-up failure and frees what the set-up made.
    void failSetUp(const std::string& text);
    // Waits for a writer made early that the set-up never took, and drops
    // it with its unfinished file.
    void discardEarlyWriter();
    // Ends video rendering and frees the hidden window, the timer and the
    // presentation (each once).
    void tearDown();
    void writeBeginningText(const std::string& beginningText, bool isWmv);
    // One tick of the loop; asks for the next one while the generation runs.
    void tick();

    static WaitWindow* current_;

    QLabel* percentLabel_ = nullptr;
    ButtonInfo* stopButton_ = nullptr;
    int percent_ = 0;
    std::unique_ptr<Presentation> presentation_;
    HiddenRenderWindow* hiddenRenderWindow_ = nullptr;
    // The writer while the window sets up (the beginning text), then fed on
    // a thread of its own during the frame loop.
    std::unique_ptr<VideoWriter> videoWriter_;
    // The writer made on another thread while the window sets up.
    std::future<std::unique_ptr<VideoWriter>> writerMade_;
    std::string path_;
    std::string beginningText_;
    bool isWmv_ = false;
    bool isSetUpPending_ = false;
    bool isSetUpPosted_ = false;
    std::unique_ptr<VideoWriterThread> writerThread_;
    // Frame buffers made ahead for the first VR frames.
    std::vector<std::unique_ptr<std::uint8_t[]>> spareFrames_;
    std::int64_t totalMicroseconds_ = 0;
    int videoWidth_ = 1920;
    int videoHeight_ = 1080;
    int renderWidth_ = 1920;
    int renderHeight_ = 1080;
    int presentationWidth_ = 1920;
    int presentationHeight_ = 1080;
    bool isVr_ = false;
    int timerId_ = 0;
    // A request for the next tick waits among the window's events.
    bool isTickPosted_ = false;
    bool isClosing_ = false;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<VideoGeneration> generation_;
};
