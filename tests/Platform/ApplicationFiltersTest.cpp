// The program's application-wide filters are asked by their stage, whatever
// order they were added in: a filter that marks an event and sends it again
// (as HeldKeys marks a repeated press) has the later stages see only the
// marked event; a filter that drops an event ends it; a filter removed or
// deleted, also while an event is being filtered, is asked no more.
#include <gtest/gtest.h>

#include "Platform/ApplicationFilters.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Stage = ApplicationFilters::Stage;

// The test's own event: the program's filters let it through.
const QEvent::Type kTestEvent = static_cast<QEvent::Type>(QEvent::User + 43);

// A test event, marked or not.
class TestEvent : public QEvent
{
public:
    explicit TestEvent(bool isMarked) : QEvent(kTestEvent), IsMarked(isMarked) {}
    const bool IsMarked;
};

// Writes what it was asked into the log and does what the test tells it.
class Filter : public QObject
{
public:
    Filter(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    // Run when asked; true drops the event.
    std::function<bool(QObject* watched, TestEvent& event)> Act;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != kTestEvent)
            return false;
        auto& test = static_cast<TestEvent&>(*event);
        log_.push_back(name_ + (test.IsMarked ? " marked" : ""));
        return Act ? Act(watched, test) : false;
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// The receiver writes what reached it.
class Receiver : public QObject
{
public:
    explicit Receiver(std::vector<std::string>& log) : log_(log) {}
    bool event(QEvent* event) override
    {
        if (event->type() != kTestEvent)
            return QObject::event(event);
        log_.push_back(static_cast<TestEvent*>(event)->IsMarked ? "receiver marked" : "receiver");
        return true;
    }

private:
    std::vector<std::string>& log_;
};

class ApplicationFiltersTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (auto& filter : filters_)
            ApplicationFilters::Remove(filter.get());
    }

    Filter& Add(Stage stage, const std::string& name)
    {
        filters_.push_back(std::make_unique<Filter>(name, log_));
        ApplicationFilters::Add(stage, filters_.back().get());
        return *filters_.back();
    }

    std::vector<std::string> Send()
    {
        log_.clear();
        TestEvent event(false);
        QCoreApplication::sendEvent(&receiver_, &event);
        return log_;
    }

    std::vector<std::string> log_;
    std::vector<std::unique_ptr<Filter>> filters_;
    Receiver receiver_{log_};
};

using Log = std::vector<std::string>;
} // namespace

TEST_F(ApplicationFiltersTest, FiltersAreAskedByStageWhateverOrderTheyWereAddedIn)
{
    Add(ApplicationFilters::EVENT_COUNTER, "counter");
    Add(ApplicationFilters::CLOSE_KEY, "close key");
    Add(ApplicationFilters::MAIN_WINDOW_BLOCK, "block");
    Add(ApplicationFilters::HELD_KEYS, "held keys");
    EXPECT_EQ(Send(), (Log{"held keys", "block", "close key", "counter", "receiver"}));
}

// As HeldKeys hands a repeated press on: the first stage drops the event and
// sends it again marked; every later stage sees only the marked one.
TEST_F(ApplicationFiltersTest, AnEventAFilterMarksAndSendsAgainReachesTheLaterStagesOnlyMarked)
{
    Add(ApplicationFilters::CLOSE_KEY, "close key");
    Add(ApplicationFilters::HELD_KEYS, "held keys").Act = [](QObject* watched, TestEvent& event) {
        if (event.IsMarked)
            return false;
        TestEvent marked(true);
        QCoreApplication::sendEvent(watched, &marked);
        return true;
    };
    EXPECT_EQ(Send(), (Log{"held keys", "held keys marked", "close key marked", "receiver marked"}));
}

TEST_F(ApplicationFiltersTest, AFilterThatDropsAnEventEndsIt)
{
    Add(ApplicationFilters::MODAL_FOCUS, "modal focus");
    Add(ApplicationFilters::STARTUP_INPUT_BLOCK, "block").Act = [](QObject*, TestEvent&) { return true; };
    Add(ApplicationFilters::HELD_KEYS, "held keys");
    EXPECT_EQ(Send(), (Log{"held keys", "block"}));
}

TEST_F(ApplicationFiltersTest, AFilterRemovedOrDeletedIsAskedNoMoreAlsoWhileAnEventIsFiltered)
{
    Filter& counter = Add(ApplicationFilters::EVENT_COUNTER, "counter");
    Add(ApplicationFilters::DRAG_END, "drag end");
    // Removes a later stage's filter while it is asked, and adds one to a
    // later stage, which is asked for the same event.
    Add(ApplicationFilters::CLOSE_KEY, "close key").Act = [this, &counter](QObject*, TestEvent&) {
        ApplicationFilters::Remove(&counter);
        Add(ApplicationFilters::MENU_RELEASE, "menu");
        return false;
    };
    EXPECT_EQ(Send(), (Log{"close key", "menu", "drag end", "receiver"}));

    filters_.at(1).reset(); // "drag end" deleted
    filters_.at(2)->Act = nullptr;
    EXPECT_EQ(Send(), (Log{"close key", "menu", "receiver"}));
}

TEST_F(ApplicationFiltersTest, AFilterAddedTwiceToAStageIsAskedOnce)
{
    Filter& block = Add(ApplicationFilters::MAIN_WINDOW_BLOCK, "block");
    ApplicationFilters::Add(ApplicationFilters::MAIN_WINDOW_BLOCK, &block);
    EXPECT_EQ(Send(), (Log{"block", "receiver"}));
}
