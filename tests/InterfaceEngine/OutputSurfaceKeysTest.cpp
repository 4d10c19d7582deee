// The output windows' surface hands a key to its window only when the
// window had both its press and its release: a release whose press went to
// another window (the box that closed on the press and opened this window)
// does nothing, and a held key acts once.
#include <gtest/gtest.h>

#include "InterfaceEngine/OutputWindows/OutputSurface.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRect>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>

#include <memory>
#include <vector>

namespace
{
// The REPEAT_ kinds are sent as ordinary press and release events flagged as auto-repeat, which is
// how Qt reports a key that is held down.
enum class Step
{
    PRESS,
    RELEASE,
    REPEAT_RELEASE,
    REPEAT_PRESS,
    FOCUS_OUT,
};

// A FOCUS_OUT step leaves Key and ScanCode at 0, as send() returns before reading them.
struct KeyStep
{
    Step What;
    int Key = 0;
    quint32 ScanCode = 0;
};

struct KeyCase
{
    const char* Name;
    std::vector<KeyStep> Steps;
    // The keys OnKeyUp must report, in order; empty means that the handler must not be called at
    // all.
    std::vector<int> Acted;
};

// Delivers the step straight to the surface, which therefore needs neither to be shown nor to have
// the real focus. sendEvent is synchronous, so whatever the step triggers directly has happened on
// return.
void send(OutputSurface& surface, const KeyStep& step)
{
    if (step.What == Step::FOCUS_OUT)
    {
        // The event can live on the stack because sendEvent, unlike postEvent, does not take
        // ownership.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(&surface, &out);
        return;
    }
    const bool isPress = step.What == Step::PRESS || step.What == Step::REPEAT_PRESS;
    const bool isRepeat = step.What == Step::REPEAT_PRESS || step.What == Step::REPEAT_RELEASE;
    QKeyEvent event(isPress ? QEvent::KeyPress : QEvent::KeyRelease, step.Key, Qt::NoModifier, step.ScanCode, 0, 0,
                    QString(), isRepeat);
    QCoreApplication::sendEvent(&surface, &event);
}
} // namespace

TEST(OutputSurfaceKeysTest, AKeyActsOnlyWhenItsPressCameToTheWindowToo)
{
    // Each key has its own code, shared by its press and release. The Shift case depends on this:
    // Key_Exclam goes down and Key_1 comes up, both with code 10, so they count as one key, and
    // the release's Key_1 is the one reported. The last case leaves the code at 0 on both events
    // and must still act.
    const quint32 returnCode = 36;
    const quint32 escapeCode = 9;
    const quint32 leftCode = 113;
    const quint32 rightCode = 114;
    const quint32 oneCode = 10;
    const KeyCase cases[] = {
        {"pressed and released here",
         {{Step::PRESS, Qt::Key_Return, returnCode}, {Step::RELEASE, Qt::Key_Return, returnCode}},
         {Qt::Key_Return}},
        {"released here, pressed in the box that closed on the press",
         {{Step::RELEASE, Qt::Key_Return, returnCode}},
         {}},
        {"Esc released here after the box took its press", {{Step::RELEASE, Qt::Key_Escape, escapeCode}}, {}},
        {"held: the auto-repeats act not",
         {{Step::PRESS, Qt::Key_Return, returnCode},
          {Step::REPEAT_RELEASE, Qt::Key_Return, returnCode},
          {Step::REPEAT_PRESS, Qt::Key_Return, returnCode},
          {Step::REPEAT_RELEASE, Qt::Key_Return, returnCode},
          {Step::REPEAT_PRESS, Qt::Key_Return, returnCode},
          {Step::RELEASE, Qt::Key_Return, returnCode}},
         {Qt::Key_Return}},
        {"pressed, then the focus went elsewhere",
         {{Step::PRESS, Qt::Key_Escape, escapeCode},
          {Step::FOCUS_OUT},
          {Step::RELEASE, Qt::Key_Escape, escapeCode}},
         {}},
        {"a release without its press, then a whole key",
         {{Step::RELEASE, Qt::Key_Return, returnCode},
          {Step::PRESS, Qt::Key_Return, returnCode},
          {Step::RELEASE, Qt::Key_Return, returnCode}},
         {Qt::Key_Return}},
        {"two keys overlapping",
         {{Step::PRESS, Qt::Key_Left, leftCode},
          {Step::PRESS, Qt::Key_Right, rightCode},
          {Step::RELEASE, Qt::Key_Left, leftCode},
          {Step::RELEASE, Qt::Key_Right, rightCode}},
         {Qt::Key_Left, Qt::Key_Right}},
        {"a key whose meaning Shift changed between press and release",
         {{Step::PRESS, Qt::Key_Exclam, oneCode}, {Step::RELEASE, Qt::Key_1, oneCode}},
         {Qt::Key_1}},
        {"a key without a scan code", {{Step::PRESS, Qt::Key_Return}, {Step::RELEASE, Qt::Key_Return}}, {Qt::Key_Return}},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // A new surface for each case, so that a press left without its release cannot carry over
        // into the next one.
        auto surface = std::make_unique<OutputSurface>("Output surface keys test", QRect(0, 0, 200, 100));
        std::vector<int> acted;
        surface->OnKeyUp = [&acted](int key) { acted.push_back(key); };
        for (const KeyStep& step : c.Steps)
            send(*surface, step);
        // Compares order as well as content: the overlapping keys must give Left, then Right, and
        // the held key's six events a single Return.
        EXPECT_EQ(acted, c.Acted);
    }
}
