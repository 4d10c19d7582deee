#include "InterfaceEngine/Toolkit/Fonts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>

#include <cmath>

QFont* Fonts::Font1 = nullptr;
QFont* Fonts::Font2 = nullptr;
QFont* Fonts::Font3 = nullptr;
QFont* Fonts::Font4 = nullptr;
QFont* Fonts::Font1Scaled = nullptr;
QFont* Fonts::Font2Scaled = nullptr;

int Fonts::PixelSizeForCellHeight(const QFont& font, int cellHeight)
{
    if (cellHeight <= 1)
        return 1;
    // Qt sizes a font by its em; the cell (ascent and descent) is larger,
    // by about 15 % for Arial. The largest em whose cell fits.
    QFont probe(font);
    probe.setPixelSize(cellHeight);
    const int full = QFontMetrics(probe).ascent() + QFontMetrics(probe).descent();
    int size = full > cellHeight ? static_cast<int>(std::lround(cellHeight * double(cellHeight) / full)) : cellHeight;
    size = std::max(1, std::min(size + 1, cellHeight));
    for (; size > 1; --size) {
        probe.setPixelSize(size);
        const QFontMetrics metrics(probe);
        if (metrics.ascent() + metrics.descent() <= cellHeight)
            break;
    }
    return size;
}

namespace
{
void setCellHeight(QFont* font, int cellHeight)
{
    font->setPixelSize(Fonts::PixelSizeForCellHeight(*font, cellHeight));
}

// The fonts live until the process ends (never destroyed after the
// application object, which would be too late for the font engine).
QFont* makeArial(int cellHeight)
{
    auto* font = new QFont(QStringLiteral("Arial"));
    font->setStyleHint(QFont::SansSerif);
    setCellHeight(font, cellHeight);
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
    setCellHeight(Font1Scaled, height);
    setCellHeight(Font2Scaled, height);
}
