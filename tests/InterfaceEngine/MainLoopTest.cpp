// The main loop with a real event loop: which events ask for a frame, a
// frame after an event and after frames that changed, frames kept a period
// apart, and events handled at once while a frame waits for its time. (That
// the loop draws nothing while nothing happens is seen in the running
// program: here other tests' windows and timers may send events any time.)
#include <gtest/gtest.h>

#include "InterfaceEngine/Shell/MainLoop.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QTimerEvent>
#include <QtGui/QExposeEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace std::chrono_literals;
using Clock = FramePacing::Clock;

class MainLoopTest : public ::testing::Test
{
protected:
    std::unique_ptr<MainLoop> MakeLoop(Clock::duration period)
    {
        MainLoop::Hooks hooks;
        hooks.DrawFrame = [this] { ++Drawn; };
        hooks.IsAtRest = [this] { return AtRestAfter <= Drawn; };
        hooks.IsQuitPosted = [this] { return IsQuitPosted; };
        return std::make_unique<MainLoop>(std::move(hooks), period);
    }

    // Passes until no frame has been drawn for quietFor (at most 5 s). A pass
    // that ends early on some stray event while a frame waits for its time
    // draws nothing, so quiet is told by the clock, not by passes.
    static void RunUntilQuiet(MainLoop& loop, Clock::duration quietFor)
    {
        const auto deadline = Clock::now() + 5s;
        auto lastFrame = Clock::now();
        while (Clock::now() < deadline && Clock::now() - lastFrame < quietFor)
        {
            const std::uint64_t before = loop.GetFrameCount();
            loop.RunPass();
            if (loop.GetFrameCount() != before)
                lastFrame = Clock::now();
        }
    }

    int Drawn = 0;
    // Frames up to this count are not at rest.
    int AtRestAfter = 1;
    bool IsQuitPosted = false;
};

TEST_F(MainLoopTest, WhatMayChangeTheView)
{
    QWidget widget;
    QWindow window;
    QObject object;
    QTimer timer;
    QPlainTextEdit edit;
    // The text control that blinks the edit's cursor.
    const QObject* textControl = nullptr;
    for (const QObject* child : edit.findChildren<QObject*>())
        if (child->inherits("QInputControl"))
            textControl = child;
    ASSERT_NE(textControl, nullptr);

    QPaintEvent paint(QRect(0, 0, 1, 1));
    QEvent updateRequest(QEvent::UpdateRequest);
    QTimerEvent timerEvent(1);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QExposeEvent expose(QRegion(0, 0, 1, 1));
    QEvent deferredDelete(QEvent::DeferredDelete);
    QEvent metaCall(QEvent::MetaCall);
    struct Case
    {
        std::string name;
        const QObject* receiver;
        const QEvent* event;
        bool changes;
    };
    const std::vector<Case> cases = {
        {"a widget painting itself", &widget, &paint, false},
        {"a widget's update request", &widget, &updateRequest, false},
        {"a widget's own timer", &widget, &timerEvent, false},
        {"a text cursor blinking", textControl, &timerEvent, false},
        {"a window painted (the view)", &window, &paint, true},
        {"a window exposed", &window, &expose, true},
        {"a timer", &timer, &timerEvent, true},
        {"a single-shot call's timer", &object, &timerEvent, true},
        {"a key press", &widget, &key, true},
        {"a queued call", &object, &metaCall, true},
        {"an object deleted", &object, &deferredDelete, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainLoop::MayChangeView(c.receiver, c.event), c.changes) << c.name;
}

TEST_F(MainLoopTest, AnEventIsFollowedByAFrame)
{
    auto loop = MakeLoop(1ms);
    RunUntilQuiet(*loop, 20ms);
    const int before = Drawn;
    ASSERT_GE(before, 1) << "the first pass draws";
    QObject receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    RunUntilQuiet(*loop, 20ms);
    EXPECT_GT(Drawn, before);
}

TEST_F(MainLoopTest, FramesThatChangedAreFollowedByFramesAPeriodApartUntilOneIsAtRest)
{
    AtRestAfter = 3;
    auto loop = MakeLoop(30ms);
    const auto start = Clock::now();
    RunUntilQuiet(*loop, 150ms);
    EXPECT_GE(Drawn, 3);
    // Three frames: two periods at least from the first to the third.
    EXPECT_GE(Clock::now() - start, 60ms);
}

TEST_F(MainLoopTest, EventsAreHandledAtOnceWhileAFrameWaitsForItsTime)
{
    // Frames that are never at rest, one a minute: the second waits, but the
    // timer's call is made when it fires.
    AtRestAfter = 1000;
    auto loop = MakeLoop(60s);
    loop->RunPass();
    ASSERT_EQ(Drawn, 1);
    bool called = false;
    QTimer::singleShot(20, [&called] { called = true; });
    const auto start = Clock::now();
    while (!called && Clock::now() - start < 10s)
        loop->RunPass();
    EXPECT_TRUE(called);
    EXPECT_EQ(Drawn, 1);
}

TEST_F(MainLoopTest, ThePassInWhichTheQuitArrivesStillDrawsOnce)
{
    auto loop = MakeLoop(1ms);
    RunUntilQuiet(*loop, 20ms);
    const int before = Drawn;
    IsQuitPosted = true;
    EXPECT_FALSE(loop->RunPass());
    EXPECT_EQ(Drawn, before + 1);
}

TEST_F(MainLoopTest, TheDisplayPeriodIsThatOfARealRefreshRate)
{
    const auto period = MainLoop::DisplayPeriod();
    EXPECT_GE(period, 1ms);
    EXPECT_LE(period, 50ms);
}
} // namespace
