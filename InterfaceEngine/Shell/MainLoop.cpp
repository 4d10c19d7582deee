#include "InterfaceEngine/Shell/MainLoop.h"

#include "Platform/ApplicationFilters.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <optional>

namespace
{
using Clock = FramePacing::Clock;

// Counts the events that may change what the view shows, except the loop's
// own wake-ups.
class EventCounter : public QObject
{
public:
    explicit EventCounter(const QObject* ignored) : ignored_(ignored) {}
    std::uint64_t Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != ignored_ && MainLoop::MayChangeView(watched, event))
            ++Count;
        return QObject::eventFilter(watched, event);
    }

private:
    const QObject* ignored_;
};
} // namespace

struct MainLoop::Impl
{
    Impl(Hooks hooks, Clock::duration period) : hooks(std::move(hooks)), pacing(period), counter(&wakeTimer)
    {
        wakeTimer.setSingleShot(true);
        wakeTimer.setTimerType(Qt::PreciseTimer);
        // Asked last: what a filter before it drops is not counted.
        ApplicationFilters::Add(ApplicationFilters::EVENT_COUNTER, &counter);
    }
    ~Impl() { ApplicationFilters::Remove(&counter); }

    void drawFrame(Clock::time_point now)
    {
        pacing.FrameStarted(now);
        if (hooks.DrawFrame)
            hooks.DrawFrame();
        // What the frame itself sent on its way asks for no other frame.
        eventsAtFrame = counter.Count;
        isAtRest = hooks.IsAtRest ? hooks.IsAtRest() : true;
        ++frames;
    }

    // Handles events as they come until one has been handled, the frame is
    // due (until; in whole milliseconds, so up to one late: the next frame is
    // still due on time) or, without until, IDLE_WAIT has passed.
    void wait(std::optional<Clock::time_point> until)
    {
        std::chrono::milliseconds timeout = IDLE_WAIT;
        if (until)
        {
            const Clock::duration remaining = *until - Clock::now();
            if (remaining <= Clock::duration::zero())
                return;
            timeout = std::chrono::ceil<std::chrono::milliseconds>(remaining);
        }
        wakeTimer.start(timeout);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        wakeTimer.stop();
    }

    Hooks hooks;
    FramePacing pacing;
    QTimer wakeTimer;
    EventCounter counter;
    std::uint64_t eventsAtFrame = 0;
    std::uint64_t frames = 0;
    bool isAtRest = false;
};

MainLoop::MainLoop(Hooks hooks, FramePacing::Clock::duration period)
    : impl_(std::make_unique<Impl>(std::move(hooks), period))
{
}

MainLoop::~MainLoop() = default;

void MainLoop::Run()
{
    while (RunPass())
    {
    }
}

bool MainLoop::RunPass()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (impl_->hooks.IsQuitPosted && impl_->hooks.IsQuitPosted())
    {
        impl_->drawFrame(Clock::now());
        return false;
    }
    const Clock::time_point now = Clock::now();
    const bool isWanted = impl_->frames == 0 || !impl_->isAtRest || impl_->counter.Count != impl_->eventsAtFrame;
    if (isWanted && impl_->pacing.IsFrameDue(now))
        impl_->drawFrame(now);
    else
        impl_->wait(isWanted ? std::optional<Clock::time_point>(impl_->pacing.GetNextFrameTime()) : std::nullopt);
    return true;
}

bool MainLoop::MayChangeView(const QObject* receiver, const QEvent* event)
{
    switch (event->type())
    {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
        return !receiver->isWidgetType();
    case QEvent::Timer:
        return !receiver->isWidgetType() && !receiver->inherits("QInputControl");
    default:
        return true;
    }
}

std::uint64_t MainLoop::GetFrameCount() const
{
    return impl_->frames;
}

FramePacing::Clock::duration MainLoop::DisplayPeriod()
{
    double rate = 60.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        if (screen->refreshRate() >= 20.0 && screen->refreshRate() <= 1000.0)
            rate = screen->refreshRate();
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}
