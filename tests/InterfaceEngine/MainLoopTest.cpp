// The main loop with a real event loop: it draws after events and while its
// frames change, waits for the next event when they would be the same, and
// handles events at once while a frame waits for its time.
#include <gtest/gtest.h>

#include "InterfaceEngine/Shell/MainLoop.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace std::chrono_literals;

class MainLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Nothing left over from another test asks for a frame.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<MainLoop> MakeLoop(FramePacing::Clock::duration period)
    {
        MainLoop::Hooks hooks;
        hooks.DrawFrame = [this] { ++Drawn; };
        hooks.IsAtRest = [this] { return AtRestAfter <= Drawn; };
        hooks.IsQuitPosted = [this] { return IsQuitPosted; };
        return std::make_unique<MainLoop>(std::move(hooks), period);
    }

    // Passes until three in a row draw nothing (at most limit passes).
    static void RunUntilAtRest(MainLoop& loop, int limit)
    {
        int quiet = 0;
        for (int pass = 0; pass < limit && quiet < 3; ++pass)
        {
            const std::uint64_t before = loop.GetFrameCount();
            loop.RunPass();
            quiet = loop.GetFrameCount() == before ? quiet + 1 : 0;
        }
    }

    int Drawn = 0;
    // Frames up to this count are not at rest.
    int AtRestAfter = 1;
    bool IsQuitPosted = false;
};

TEST_F(MainLoopTest, AtRestItWaitsForTheNextEventAndThenDrawsOnce)
{
    auto loop = MakeLoop(1ms);
    loop->RunPass();
    EXPECT_EQ(Drawn, 1) << "the first pass draws";
    // Nothing happens: the passes wait and draw nothing.
    for (int pass = 0; pass < 3; ++pass)
        loop->RunPass();
    EXPECT_EQ(Drawn, 1);

    QObject receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    RunUntilAtRest(*loop, 20);
    EXPECT_EQ(Drawn, 2) << "one frame for the event";
}

TEST_F(MainLoopTest, AFrameThatChangedIsFollowedByFramesUntilOneIsAtRest)
{
    AtRestAfter = 3;
    auto loop = MakeLoop(1ms);
    RunUntilAtRest(*loop, 100);
    EXPECT_EQ(Drawn, 3);
    for (int pass = 0; pass < 3; ++pass)
        loop->RunPass();
    EXPECT_EQ(Drawn, 3);
}

TEST_F(MainLoopTest, WhatAsksForAFrameAndWhatDoesNot)
{
    struct Case
    {
        std::string name;
        std::function<void(QWidget&)> happen;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"a widget painting itself",
         [](QWidget& widget) { QCoreApplication::postEvent(&widget, new QEvent(QEvent::UpdateRequest)); }, false},
        {"a widget's own timer", [](QWidget& widget) { widget.startTimer(1); }, false},
        {"a timer", [](QWidget& widget) {
             auto* timer = new QTimer(&widget);
             timer->setSingleShot(true);
             timer->start(1);
         },
         true},
        {"a single-shot call", [](QWidget&) { QTimer::singleShot(1, [] {}); }, true},
        {"a queued call", [](QWidget& widget) { QMetaObject::invokeMethod(&widget, [] {}, Qt::QueuedConnection); },
         true},
        {"a key press",
         [](QWidget& widget) {
             QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
         },
         true},
        {"an object deleted", [](QWidget&) { (new QObject())->deleteLater(); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QWidget widget;
        Drawn = 0;
        auto loop = MakeLoop(1ms);
        RunUntilAtRest(*loop, 20);
        ASSERT_EQ(Drawn, 1);
        c.happen(widget);
        // Long enough for the timers to fire: every pass waits for an event
        // at most MainLoop::IDLE_WAIT.
        for (int pass = 0; pass < 3; ++pass)
            loop->RunPass();
        if (c.drawn)
            EXPECT_GE(Drawn, 2);
        else
            EXPECT_EQ(Drawn, 1);
    }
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
    const auto start = std::chrono::steady_clock::now();
    while (!called && std::chrono::steady_clock::now() - start < 10s)
        loop->RunPass();
    EXPECT_TRUE(called);
    EXPECT_EQ(Drawn, 1);
}

TEST_F(MainLoopTest, ThePassInWhichTheQuitArrivesStillDrawsOnce)
{
    auto loop = MakeLoop(1ms);
    RunUntilAtRest(*loop, 20);
    ASSERT_EQ(Drawn, 1);
    IsQuitPosted = true;
    EXPECT_FALSE(loop->RunPass());
    EXPECT_EQ(Drawn, 2);
}

TEST_F(MainLoopTest, TheDisplayPeriodIsThatOfARealRefreshRate)
{
    const auto period = MainLoop::DisplayPeriod();
    EXPECT_GE(period, 1ms);
    EXPECT_LE(period, 50ms);
}
} // namespace
