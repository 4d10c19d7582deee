#include "InterfaceEngine/Toolkit/Fonts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFont>

QFont* Fonts::Font1 = nullptr;
QFont* Fonts::Font2 = nullptr;
QFont* Fonts::Font3 = nullptr;
QFont* Fonts::Font4 = nullptr;
QFont* Fonts::Font1Scaled = nullptr;
QFont* Fonts::Font2Scaled = nullptr;

namespace
{
// The fonts live until the process ends (never destroyed after the
// application object, which would be too late for the font engine).
QFont* makeArial(int pixelHeight)
{
    auto* font = new QFont(QStringLiteral("Arial"));
    font->setStyleHint(QFont::SansSerif);
    font->setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
    font->setWeight(QFont::Normal);
    font->setItalic(false);
    font->setUnderline(false);
    font->setStrikeOut(false);
    font->setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void createFixedFontsAtStartup()
{
    Fonts::CreateFixedFonts();
}
}

// Runs when the application object is constructed (or at once, when it exists already).
Q_COREAPP_STARTUP_FUNCTION(createFixedFontsAtStartup)

void Fonts::CreateFixedFonts()
{
    if (Font1)
        return;
    Font1 = makeArial(28);
    Font2 = makeArial(28);
    Font3 = makeArial(28);
    Font4 = makeArial(18);
}

void Fonts::Intialize(int fontSize)
{
    CreateFixedFonts();
    const int height = fontSize > 0 ? fontSize : 1;
    if (!Font1Scaled)
    {
        Font1Scaled = makeArial(height);
        Font2Scaled = makeArial(height);
        return;
    }
    Font1Scaled->setPixelSize(height);
    Font2Scaled->setPixelSize(height);
}
