#include "Platform/HeldKeys.h"
#include "Platform/ApplicationFilters.h"
#include "Platform/X11Connection.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>

#include <xcb/xcb.h>
// The keyboard extension's C header names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
// How late a repeat may come after the server's repeat delay (a loaded
// server's timers run late).
constexpr std::uint32_t kRepeatSlack = 500;


HeldKeys::Tracker& tracker()
{
    static HeldKeys::Tracker instance;
    return instance;
}

bool isDetectable = false;

// Asks the server to send no release while a key is held; whether it will.
bool askForDetectableAutoRepeat(xcb_connection_t* x)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x, &xcb_xkb_id);
    if (!extension || !extension->present)
        return false;
    std::unique_ptr<xcb_xkb_use_extension_reply_t, decltype(&std::free)> use(
        xcb_xkb_use_extension_reply(x, xcb_xkb_use_extension(x, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
                                    nullptr),
        &std::free);
    if (!use || !use->supported)
        return false;
    const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    std::unique_ptr<xcb_xkb_per_client_flags_reply_t, decltype(&std::free)> flags(
        xcb_xkb_per_client_flags_reply(
            x, xcb_xkb_per_client_flags(x, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr),
        &std::free);
    if (!flags || (flags->supported & flag) == 0 || (flags->value & flag) == 0)
        return false;
    // The server's own timing of repeats.
    std::unique_ptr<xcb_xkb_get_controls_reply_t, decltype(&std::free)> controls(
        xcb_xkb_get_controls_reply(x, xcb_xkb_get_controls(x, XCB_XKB_ID_USE_CORE_KBD), nullptr), &std::free);
    if (controls)
        tracker().SetRepeatTiming(controls->repeatDelay, controls->repeatInterval);
    return true;
}

// Sees every key event the server sends the program, before Qt does
// (also those Qt drops for a window under a modal one).
class ServerKeys : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_KEY_PRESS)
        {
            const auto* key = static_cast<const xcb_key_press_event_t*>(message);
            tracker().Press(key->detail, key->time);
        }
        else if (type == XCB_KEY_RELEASE)
        {
            const auto* key = static_cast<const xcb_key_release_event_t*>(message);
            tracker().Release(key->detail);
        }
        return false;
    }
};

// Hands each press that repeats a held key to its window as an auto-repeat.
class RepeatMarker : public QObject
{
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride)
            return takeFromShortcuts(receiver, static_cast<QKeyEvent*>(event));
        // Once per key event: as Qt gives it to the window it came to.
        if (event->type() != QEvent::KeyPress || !receiver->isWindowType() || !event->spontaneous())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat() ||
            !tracker().TakeRepeat(key->nativeScanCode(), static_cast<std::uint32_t>(key->timestamp())))
            return false;
        QKeyEvent repeat(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                         key->nativeModifiers(), key->text(), true, static_cast<quint16>(key->count()),
                         key->device());
        repeat.setTimestamp(key->timestamp());
        QCoreApplication::sendEvent(receiver, &repeat);
        key->setAccepted(repeat.isAccepted());
        return true;
    }

private:
    // Before a press reaches its window, and again before a press sent on
    // (the marked one below) reaches a widget, Qt offers the key to its
    // shortcuts (a button's underlined letter with Alt), which act on
    // repeats too. A repeat is taken from them: accepted here, it goes on
    // as a plain press, and no shortcut sees it.
    static bool takeFromShortcuts(const QObject* receiver, QKeyEvent* key)
    {
        const bool isRepeat = key->isAutoRepeat() ||
                              (receiver->isWindowType() && key->spontaneous() &&
                               tracker().IsRepeat(key->nativeScanCode(), static_cast<std::uint32_t>(key->timestamp())));
        if (!isRepeat)
            return false;
        key->accept();
        return true;
    }
};
} // namespace

void HeldKeys::Tracker::SetRepeatTiming(std::uint32_t delayMilliseconds, std::uint32_t intervalMilliseconds)
{
    repeatWithin_ = std::max(delayMilliseconds, intervalMilliseconds) + kRepeatSlack;
}

bool HeldKeys::Tracker::Press(std::uint32_t keyCode, std::uint32_t time)
{
    const auto found = down_.find(keyCode);
    // Server times wrap around: the difference is taken modulo 2^32.
    const bool isRepeat = found != down_.end() && time - found->second <= repeatWithin_;
    down_[keyCode] = time;
    if (isRepeat)
    {
        repeats_.emplace_back(keyCode, time);
        if (repeats_.size() > kRemembered)
            repeats_.pop_front();
    }
    return isRepeat;
}

void HeldKeys::Tracker::Release(std::uint32_t keyCode)
{
    down_.erase(keyCode);
}

bool HeldKeys::Tracker::IsRepeat(std::uint32_t keyCode, std::uint32_t time) const
{
    return std::find(repeats_.begin(), repeats_.end(), std::make_pair(keyCode, time)) != repeats_.end();
}

bool HeldKeys::Tracker::TakeRepeat(std::uint32_t keyCode, std::uint32_t time)
{
    const auto found = std::find(repeats_.begin(), repeats_.end(), std::make_pair(keyCode, time));
    if (found == repeats_.end())
        return false;
    repeats_.erase(found);
    return true;
}

void HeldKeys::Install()
{
    static bool installed = false;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (installed || !application)
        return;
    installed = true;
    xcb_connection_t* x = X11Connection();
    if (!x)
        return;
    isDetectable = askForDetectableAutoRepeat(x);
    if (!isDetectable)
        return;
    static ServerKeys serverKeys;
    application->installNativeEventFilter(&serverKeys);
    // Asked before every other filter of the program's, which then see
    // the marks.
    static RepeatMarker marker;
    ApplicationFilters::Add(ApplicationFilters::HELD_KEYS, &marker);
}

bool HeldKeys::IsDetectable()
{
    return isDetectable;
}
