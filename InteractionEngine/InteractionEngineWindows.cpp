// The engine's link to the title bar's caption: measuring it in the
// interface font.
#include "InteractionEngine/InteractionEngine.h"
#include "InteractionEngine/InterfaceHooks.h"

#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>

void InteractionEngine::UpdateFileNameText()
{
    const auto measure = [](const std::string& text) -> int {
        // Measuring needs the application's fonts; without them nothing is too long.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return 0;
        QFont font = Fonts::Font1Scaled ? *Fonts::Font1Scaled : QFont(QStringLiteral("Arial"));
        if (!Fonts::Font1Scaled)
            font.setPixelSize(Fonts::PixelSizeForCellHeight(font, PrimaryWindow::GetInterfaceFontSize()));
        return QFontMetrics(font).horizontalAdvance(QString::fromStdString(text));
    };
    state().fileNameText_ = MakeFileNameText(state().book_.get(), measure, GetFileNameLabelWidth());
    InterfaceHooks::Call(InterfaceHooks::OnFileNameTextChanged, state().fileNameText_);
}
