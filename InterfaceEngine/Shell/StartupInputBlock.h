#pragma once
// While the program starts, until the questions it asks at start are
// answered ("Very important warning", "Sample Talvermind book" and the note
// after a No), no key or click reaches the main window, its editor view, its
// menu or any other window of the program but the boxes asking: every input
// event (keys, mouse, wheel, touch, drops, context menus) for a window that
// is not modal, nor owned by a modal window, is dropped. Keys pressed as the
// main window shows, before the first box is up, are dropped with the rest,
// so none of them opens a window or changes the empty book under the box.
//
//   const StartupInputBlock block;   // for as long as the start-up lasts
#include <QtCore/QObject>

class QEvent;

class StartupInputBlock : public QObject
{
public:
    StartupInputBlock();
    ~StartupInputBlock() override;
    StartupInputBlock(const StartupInputBlock&) = delete;
    StartupInputBlock& operator=(const StartupInputBlock&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the event, sent to receiver, is input that the block drops.
    static bool isBlockedInput(QObject* receiver, const QEvent* event);
};
