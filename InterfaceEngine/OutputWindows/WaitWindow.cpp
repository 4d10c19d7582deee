// The video generation window: set-up, the timer, the Stop button and the
// teardown.
#include "InterfaceEngine/OutputWindows/WaitWindow.h"

#include "BaseEngine/Presentation.h"
#include "BaseEngine/Video/VideoWriter.h"
#include "BaseEngine/Video/VideoWriterThread.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/OutputWindows/HiddenRenderWindow.h"
#include "InterfaceEngine/OutputWindows/VideoGeneration.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Toolkit/InterfaceToolbox.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/ProcessMemory.h"
#include "RenderEngine/RenderEngine.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtCore/QTimerEvent>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <chrono>
#include <exception>
#include <future>

WaitWindow* WaitWindow::current_ = nullptr;

namespace
{
const char* const kWriterErrorText = "Error in exporting to video";
const char* const kGenerationErrorText = "Error in generating video file";
const char* const kVrGenerationErrorText = "Error in generating 360 VR video file";
const char* const kErrorCaption = "Error";
// Frames that may wait for the encoder: enough to ride out a slow render.
constexpr int kWriterQueueDepth = 3;

void onWaitStopButtonClick(ButtonInfo* button)
{
    if (auto* window = dialoglookup::FromButton<WaitWindow>(button))
        window->OnStopButtonClick();
}

// The event by which a tick that left work asks for the next one.
QEvent::Type nextTickEvent()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The event that sets the generation up once the window is on the screen.
QEvent::Type setUpEvent()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

std::int64_t steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}

// The presentation, the writer and the window as the frame loop sees them.
class WaitWindow::Parts : public VideoGeneration::Animation, public VideoGeneration::Writer, public VideoGeneration::Host
{
public:
    explicit Parts(WaitWindow& window) : window_(window) {}

    bool IsEnded() const override { return window_.presentation_->IsEnded(); }
    bool IsFrameComplete() const override
    {
        return !window_.isVr_ || window_.presentation_->IsVrFrameComplete();
    }
    const std::uint8_t* GetLastBuffer() const override { return window_.presentation_->GetLastBuffer(); }
    bool IsFrameRepeated() const override { return window_.isVr_ && window_.presentation_->IsVrFrameRepeated(); }
    void TimeElapsed(std::int64_t microseconds) override { window_.presentation_->TimeElapsed(microseconds); }
    std::unique_ptr<std::uint8_t[]> TakeLastBuffer(std::unique_ptr<std::uint8_t[]> replacement) override
    {
        Presentation& presentation = *window_.presentation_;
        if (!(presentation.GetWidth() > 0.0 && presentation.GetWidth() < 65536.0 && presentation.GetHeight() > 0.0 &&
              presentation.GetHeight() < 65536.0))
            return nullptr;
        const std::size_t frameBytes =
            static_cast<std::size_t>(window_.videoWidth_) * static_cast<std::size_t>(window_.videoHeight_) * 4u;
        // The presentation's frames, of the size it makes them (VR: two by
        // two faces).
        const double scale = window_.isVr_ ? 2.0 : 1.0;
        const std::int64_t width = static_cast<std::int64_t>(scale * presentation.GetWidth());
        const std::int64_t height = static_cast<std::int64_t>(scale * presentation.GetHeight());
        if (width <= 0 || height <= 0 || static_cast<std::size_t>(width * height * 4) != frameBytes)
            return nullptr;
        if (!window_.isVr_)
            // The last frame can go as it is; the next one is drawn into the
            // replacement, a buffer of its size.
            return presentation.TakeLastBuffer(std::move(replacement));
        // The stereo frame is filled again, band by band, before it is next
        // complete: any buffer of its size can take its place.
        if (!replacement && !window_.spareFrames_.empty())
        {
            replacement = std::move(window_.spareFrames_.back());
            window_.spareFrames_.pop_back();
        }
        if (!replacement)
            replacement = std::make_unique<std::uint8_t[]>(frameBytes);
        return presentation.TakeLastBuffer(std::move(replacement));
    }

    void AddArgbFrame(const std::uint8_t* buffer, bool isBeginningText) override
    {
        window_.writerThread_->AddArgbFrame(buffer, isBeginningText);
    }
    std::unique_ptr<std::uint8_t[]> AddArgbFrame(std::unique_ptr<std::uint8_t[]> frame, bool isBeginningText) override
    {
        return window_.writerThread_->AddArgbFrame(std::move(frame), isBeginningText);
    }
    void AddRepeatedFrame() override { window_.writerThread_->AddRepeatedFrame(); }
    void WritePackets() override { window_.writerThread_->WritePackets(); }
    void Finalize(bool flush) override
    {
        // The writer is gone afterwards, also when this throws.
        std::unique_ptr<VideoWriterThread> writer = std::move(window_.writerThread_);
        writer->Finalize(flush);
    }
    void Discard() override { window_.writerThread_.reset(); }

    void TearDown() override { window_.tearDown(); }
    void CloseWindow() override
    {
        window_.isClosing_ = true;
        window_.Close();
    }
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), text, caption, MessageBox::OK);
    }
    void ShowPercent(int percent) override { window_.SetPercent(percent); }

private:
    WaitWindow& window_;
};

WaitWindow::WaitWindow() = default;

WaitWindow::~WaitWindow()
{
    // The window went without its teardown (the program ends): free what
    // the generation holds.
    tearDown();
    if (current_ == this)
        current_ = nullptr;
}

void WaitWindow::SetSizes(int videoWidth, int videoHeight, int renderWidth, int renderHeight, int presentationWidth,
                          int presentationHeight)
{
    videoWidth_ = videoWidth;
    videoHeight_ = videoHeight;
    renderWidth_ = renderWidth;
    renderHeight_ = renderHeight;
    presentationWidth_ = presentationWidth;
    presentationHeight_ = presentationHeight;
}

void WaitWindow::SetPercent(int percent)
{
    percent_ = percent;
    if (percentLabel_)
    {
        percentLabel_->setText(QString::number(percent) + QLatin1Char('%'));
        percentLabel_->repaint();
    }
}

bool WaitWindow::Show(const std::string& text, std::unique_ptr<Presentation> presentation, const std::string& path,
                      const std::string& beginningText, bool isWmv)
{
    presentation_ = std::move(presentation);
    isVr_ = presentation_ && presentation_->IsVr();
    path_ = path;
    beginningText_ = beginningText;
    isWmv_ = isWmv;
    current_ = this;
    // The writer sets its encoder up on another thread meanwhile (it
    // touches neither the window, the presentation nor OpenGL); its result
    // is looked at once the hidden render window is ready. It writes to a
    // file of its own beside the path, which replaces a file the user has
    // there only once the video is finished: a generation that cannot start
    // leaves everything as it was.
    if (presentation_)
    {
        try
        {
            writerMade_ = std::async(std::launch::async, [path, width = videoWidth_, height = videoHeight_, isWmv,
                                                          isVr = isVr_] {
                return std::make_unique<VideoWriter>(path, width, height, isWmv, isVr);
            });
        }
        catch (const std::exception&)
        {
            // No thread to spare: the writer is made in the set-up instead.
        }
    }
    // Only Stop ends the generation: the title bar has no close box. The
    // window is made so (a window manager can lose a window that is hidden
    // and shown again at once to change its frame).
    UnsetCloseBox();
    InterfaceWindow::Show(900, 350, "WaitWindow", "Please wait...", nullptr, 100);
    dialoglookup::Attach(this);

    QFont* font = PrimaryWindow::UseSmallFontForForms() ? Fonts::Font4 : Fonts::Font1;
    auto* label = new QLabel(QString::fromStdString(text), hwnd_);
    label->setGeometry(20, 40, 800, 50);
    percentLabel_ = new QLabel(QStringLiteral("0%"), hwnd_);
    percentLabel_->setGeometry(420, 110, 100, 50);
    for (QWidget* widget : {static_cast<QWidget*>(label), static_cast<QWidget*>(percentLabel_)})
    {
        if (font)
            widget->setFont(*font);
        widget->show();
    }
    // A simple button: a tab stop that Return and Space click.
    stopButton_ = ButtonCreator::CreateSimpleButton(hwnd_, 350, 180, 200, onWaitStopButtonClick, "Stop", false);

    if (!presentation_)
    {
        failSetUp(kGenerationErrorText);
        return false;
    }
    // The set-up can take seconds (VR sizes): the window is on the screen
    // first. The set-up follows its first painting, or a moment later where
    // the window is never painted.
    isSetUpPending_ = true;
    QTimer::singleShot(SET_UP_AT_THE_LATEST_MILLISECONDS, hwnd_, [this] { postSetUp(); });
    return true;
}

void WaitWindow::postSetUp()
{
    if (!isSetUpPending_ || isSetUpPosted_ || !hwnd_)
        return;
    isSetUpPosted_ = true;
    QCoreApplication::postEvent(hwnd_, new QEvent(setUpEvent()));
}

void WaitWindow::setUp()
{
    if (!isSetUpPending_)
        return;
    isSetUpPending_ = false;
    try
    {
        hiddenRenderWindow_ = new HiddenRenderWindow(renderWidth_, renderHeight_);
        if (!hiddenRenderWindow_->Activate())
        {
            const std::string error = hiddenRenderWindow_->GetError();
            failSetUp(error.empty() ? kGenerationErrorText : error);
            return;
        }
        InteractionEngine::SetIsVideoRendering(true, presentation_.get(), hiddenRenderWindow_);

        presentation_->SetSize(presentationWidth_, presentationHeight_);
        presentation_->SetIsStopped(false);
        presentation_->SetIsStopped(true);
        presentation_->TimeElapsed(0);
        if (isVr_)
        {
            // While the writer sets up: the memory the first VR frames go
            // round in, mapped in now rather than frame by frame.
            RenderEngine::PrepareVrReadBack(presentationWidth_, presentationHeight_);
            const std::size_t frameBytes =
                static_cast<std::size_t>(videoWidth_) * static_cast<std::size_t>(videoHeight_) * 4u;
            for (int i = 0; i < kWriterQueueDepth + 2; ++i)
                spareFrames_.push_back(std::make_unique<std::uint8_t[]>(frameBytes));
        }

        if (writerMade_.valid())
            videoWriter_ = writerMade_.get();
        else
            videoWriter_ = std::make_unique<VideoWriter>(path_, videoWidth_, videoHeight_, isWmv_, isVr_);
        if (videoWriter_->IsFailed())
        {
            failSetUp(kWriterErrorText);
            return;
        }
        writeBeginningText(beginningText_, isWmv_);
        if (videoWriter_->IsFailed())
        {
            failSetUp(kWriterErrorText);
            return;
        }
        totalMicroseconds_ = presentation_->TotalMicroSeconds();
        // Frames are encoded on their own thread while the next one renders.
        writerThread_ = std::make_unique<VideoWriterThread>(
            std::move(videoWriter_), static_cast<std::size_t>(videoWidth_) * static_cast<std::size_t>(videoHeight_) * 4,
            kWriterQueueDepth);
    }
    catch (const std::exception&)
    {
        failSetUp(isVr_ ? kVrGenerationErrorText : kGenerationErrorText);
        return;
    }

    parts_ = std::make_unique<Parts>(*this);
    generation_ = std::make_unique<VideoGeneration>(*parts_, *parts_, *parts_, totalMicroseconds_, isVr_,
                                                    &steadyMicroseconds, TICK_BUDGET_MICROSECONDS);
    timerId_ = hwnd_->startTimer(TIMER_MILLISECONDS, Qt::PreciseTimer);
    // The first tick comes as soon as the window's events are handled.
    isTickPosted_ = true;
    QCoreApplication::postEvent(hwnd_, new QEvent(nextTickEvent()));
}

void WaitWindow::writeBeginningText(const std::string& beginningText, bool isWmv)
{
    if (beginningText.empty())
        return;
    QImage bitmap = InterfaceToolbox::ConvertTextToBitmap(beginningText, videoWidth_, videoHeight_, nullptr, true)
                        .convertToFormat(QImage::Format_ARGB32);
    if (bitmap.width() != videoWidth_ || bitmap.height() != videoHeight_)
        throw std::runtime_error("the beginning text could not be drawn");
    // WMV frames go bottom row first (VR frames keep their own layout).
    if (isWmv && !isVr_)
        bitmap = bitmap.mirrored(false, true);
    if (bitmap.bytesPerLine() != videoWidth_ * 4)
        throw std::runtime_error("unexpected row padding");
    videoWriter_->AddArgbFrame(bitmap.constBits(), true);
}

void WaitWindow::failSetUp(const std::string& text)
{
    isClosing_ = true;
    isSetUpPending_ = false;
    // The writer takes its unfinished file with it.
    writerThread_.reset();
    videoWriter_.reset();
    tearDown();
    MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), text, kErrorCaption, MessageBox::OK);
    Close();
}

void WaitWindow::discardEarlyWriter()
{
    if (!writerMade_.valid())
        return;
    try
    {
        // The writer's unfinished file goes with it.
        writerMade_.get().reset();
    }
    catch (const std::exception&)
    {
    }
}

void WaitWindow::tearDown()
{
    isSetUpPending_ = false;
    // A writer made early for a generation that never started: its
    // unfinished file goes with it.
    discardEarlyWriter();
    if (timerId_ != 0 && hwnd_)
        hwnd_->killTimer(timerId_);
    timerId_ = 0;
    if (hiddenRenderWindow_)
    {
        HiddenRenderWindow* hidden = hiddenRenderWindow_;
        hiddenRenderWindow_ = nullptr;
        hidden->Deactivate();
    }
    if (InteractionEngine::GetIsVideoRendering() && InteractionEngine::GetPresentation() == presentation_.get())
        InteractionEngine::SetIsVideoRendering(false, nullptr, nullptr);
    // The writer is finished or discarded by the loop before the teardown;
    // without a loop (the program ends) its unfinished file is removed and
    // the file at the path stays as it was.
    writerThread_.reset();
    videoWriter_.reset();
    spareFrames_.clear();
    const bool hadPresentation = presentation_ != nullptr;
    if (presentation_)
    {
        presentation_->Close();
        presentation_->ClearMemory();
        presentation_.reset();
    }
    // What the generation's threads freed stays in their allocator arenas
    // (hundreds of MB after a 1080p video): hand it back, and what the
    // driver frees a little later on threads of its own once it is free.
    if (hadPresentation)
        ProcessMemory::ReturnFreeMemoryNowAndLater();
    if (current_ == this)
        current_ = nullptr;
}

void WaitWindow::OnStopButtonClick()
{
    if (generation_)
        generation_->Stop();
    else if (!isClosing_)
    {
        isClosing_ = true;
        tearDown();
        Close();
    }
}

void WaitWindow::tick()
{
    if (!generation_)
        return;
    generation_->Tick();
    if (generation_->GetState() == VideoGeneration::State::RUNNING && timerId_ != 0 && !isTickPosted_ && hwnd_)
    {
        isTickPosted_ = true;
        QCoreApplication::postEvent(hwnd_, new QEvent(nextTickEvent()));
    }
}

bool WaitWindow::InstanceWindowProcedure(QEvent* event)
{
    if (event->type() == QEvent::Paint)
    {
        // The window's own painting: the progress display waits for the
        // next message, since repainting the percentage from in here would
        // paint the window within its own painting.
        postSetUp();
        return InterfaceWindow::InstanceWindowProcedure(event);
    }
    // The progress display runs before every other message.
    if (generation_ && generation_->ShowProgress())
        return true;
    if (event->type() == setUpEvent())
    {
        setUp();
        return true;
    }
    if (event->type() == nextTickEvent())
    {
        isTickPosted_ = false;
        if (timerId_ != 0)
            tick();
        return true;
    }
    switch (event->type())
    {
    case QEvent::Timer:
        if (static_cast<QTimerEvent*>(event)->timerId() != timerId_ || timerId_ == 0)
            return false;
        tick();
        return true;
    case QEvent::Close:
        // Only the end of the generation closes the window.
        if (!isClosing_)
        {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return InterfaceWindow::InstanceWindowProcedure(event);
}
