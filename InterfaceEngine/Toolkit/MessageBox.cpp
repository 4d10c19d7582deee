/*
 * Answers a message request by the first means that applies: the installed answerer, plain text on
 * standard error when no dialog can run on this thread, or a modal ThemedMessageBox. The fallback
 * answers depend on the button bits alone.
 */
#include "InterfaceEngine/Toolkit/MessageBox.h"

#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <utility>

#include "InterfaceEngine/Toolkit/ThemedMessageBox.h"

namespace
{
MessageBox::Answerer& answerer()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static MessageBox::Answerer function;
    return function;
}
}

int MessageBox::FancyMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                                unsigned type)
{
    if (answerer())
        return answerer()(owner, text, caption, type);
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
    {
        std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
        return CautiousAnswer(type);
    }
    // Run spins an event loop in which the owner may be destroyed, taking its child box along; the
    // guarded pointer then reads null.
    QPointer<ThemedMessageBox> box = new ThemedMessageBox(owner, text, caption, type);
    const int answer = box->Run();
    if (!box)
        return CautiousAnswer(type); // closed together with its owner
    delete box;
    return answer != 0 ? answer : CautiousAnswer(type);
}

void MessageBox::SetAnswerer(Answerer function)
{
    answerer() = std::move(function);
}

bool MessageBox::HasAnswerer()
{
    return static_cast<bool>(answerer());
}

int MessageBox::CloseAnswer(unsigned type)
{
    switch (type & BUTTONS_MASK)
    {
    case OK_CANCEL:
    case YES_NO_CANCEL:
    case RETRY_CANCEL:
        return ID_CANCEL;
    case YES_NO:
    case ABORT_RETRY_IGNORE:
        return 0;
    default:
        return ID_OK;
    }
}

int MessageBox::CautiousAnswer(unsigned type)
{
    switch (type & BUTTONS_MASK)
    {
    // CloseAnswer gives 0 for these two, which is no button's id.
    case YES_NO:
        return ID_NO;
    case ABORT_RETRY_IGNORE:
        return ID_ABORT;
    default:
        return CloseAnswer(type);
    }
}
