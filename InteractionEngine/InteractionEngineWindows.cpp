// The engine's links to the output windows and to the title bar's caption:
// the per-frame steps of the presentation and full-screen windows, the
// presentation that pie charts read, and the measuring of the caption.
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"

#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>

// The output windows are built on top of the editor; each frame step is
// taken as soon as its window exists in the program.
#if __has_include("InterfaceEngine/OutputWindows/PresentationWindow.h")
#include "InterfaceEngine/OutputWindows/PresentationWindow.h"
#define ZAVU_HAS_PRESENTATION_WINDOW 1
#else
#define ZAVU_HAS_PRESENTATION_WINDOW 0
#endif
#if __has_include("InterfaceEngine/OutputWindows/FullScreenWindow.h")
#include "InterfaceEngine/OutputWindows/FullScreenWindow.h"
#define ZAVU_HAS_FULL_SCREEN_WINDOW 1
#else
#define ZAVU_HAS_FULL_SCREEN_WINDOW 0
#endif

void InteractionEngine::renderPresentationWindow()
{
#if ZAVU_HAS_PRESENTATION_WINDOW
    state().presentationWindow_->UpdateTimer();
#endif
}

void InteractionEngine::renderFullScreenWindow()
{
#if ZAVU_HAS_FULL_SCREEN_WINDOW
    state().fullScreenWindow_->Render();
#endif
}

Presentation* InteractionEngine::GetPresentation()
{
#if ZAVU_HAS_PRESENTATION_WINDOW
    if (state().presentationWindow_)
        return state().presentationWindow_->GetPresentation();
#endif
    if (state().isVideoRendering_)
        return state().videoPresentation_;
    return nullptr;
}

void InteractionEngine::UpdateFileNameText()
{
    const auto measure = [](const std::string& text) -> int {
        // Measuring needs the application's fonts; without them nothing is too long.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return 0;
        QFont font = Fonts::Font1Scaled ? *Fonts::Font1Scaled : QFont(QStringLiteral("Arial"));
        if (!Fonts::Font1Scaled)
            font.setPixelSize(std::max(1, PrimaryWindow::GetInterfaceFontSize()));
        return QFontMetrics(font).horizontalAdvance(QString::fromStdString(text));
    };
    state().fileNameText_ = MakeFileNameText(state().book_.get(), measure, GetFileNameLabelWidth());
    InterfaceHooks::Call(InterfaceHooks::OnFileNameTextChanged, state().fileNameText_);
}
