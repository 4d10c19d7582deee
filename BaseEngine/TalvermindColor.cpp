/*
 * Turns hue, saturation and brightness into display bytes. The constructor clamps the components
 * first and derives the bytes from the clamped values, so no product exceeds 255 and truncatedByte
 * never wraps. The other public methods build new colours through the same constructor and leave
 * this one as it is.
 */
#include "BaseEngine/TalvermindColor.h"

#include <cmath>

namespace
{
// Components come from documents and the palette: keep them in 0..1 so the
// derived bytes are always defined.
double clampUnit(double value)
{
    // NaN is tested by itself because it compares false with both bounds and would come back
    // unchanged.
    if (std::isnan(value) || value < 0.0)
        return 0.0;
    return value > 1.0 ? 1.0 : value;
}

// A product truncated toward zero, its low 8 bits kept.
std::uint8_t truncatedByte(double value)
{
    return static_cast<std::uint8_t>(static_cast<long long>(value) & 0xFF);
}
} // namespace

TalvermindColor::TalvermindColor(double hue, double saturation, double brightness, std::uint8_t a)
    : Hue(clampUnit(hue)), Saturation(clampUnit(saturation)), Brightness(clampUnit(brightness))
{
    convertToRgb();
    A = a;
}

void TalvermindColor::convertToRgb()
{
    // The hue circle has six sections, and fraction is the way through the current one. Hue 0.4,
    // saturation 0.5 and brightness 0.8 give 2.4: section 2, v 204, p 102 and t 142 (from 142.8),
    // so red 102, green 204, blue 142.
    const double scaledHue = 6.0 * Hue;
    const int hueSection = static_cast<int>(scaledHue);
    const double fraction = scaledHue - hueSection;

    const std::uint8_t v = truncatedByte(255.0 * Brightness);
    const std::uint8_t p = truncatedByte(255.0 * (Brightness * (1.0 - Saturation)));
    const std::uint8_t q = truncatedByte(255.0 * (Brightness * (1.0 - Saturation * fraction)));
    const std::uint8_t t = truncatedByte(255.0 * (Brightness * (1.0 - Saturation * (1.0 - fraction))));

    if (Saturation < 1e-8)
        setRgb(v, v, v);

    switch (hueSection)
    {
    case 0:
    case 6: // a hue of exactly 1 is a full turn: the same as 0
        setRgb(v, t, p);
        break;
    case 1:
        setRgb(q, v, p);
        break;
    case 2:
        setRgb(p, v, t);
        break;
    case 3:
        setRgb(p, q, v);
        break;
    case 4:
        setRgb(t, p, v);
        break;
    case 5:
        setRgb(v, p, q);
        break;
    default:
        break;
    }
}

void TalvermindColor::setRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    R = r;
    G = g;
    B = b;
}

std::unique_ptr<TalvermindColor> TalvermindColor::ContrastColor() const
{
    return std::make_unique<TalvermindColor>(0.0, 0.0, 1.0, 255);
}

std::unique_ptr<TalvermindColor> TalvermindColor::ForegroundColor() const
{
    // Mid brightness turns on saturation: at brightness 0.7 a saturation of 0.6 gets white, 0.4
    // black.
    const bool white = (Brightness < 0.25 && Saturation < 0.25) || (Brightness < 0.8 && Saturation > 0.5)
                       || (Saturation < 1e-8 && Brightness < 0.4);
    return std::make_unique<TalvermindColor>(0.0, 0.0, white ? 1.0 : 0.0, 255);
}

std::unique_ptr<TalvermindColor> TalvermindColor::Clone() const
{
    return std::make_unique<TalvermindColor>(Hue, Saturation, Brightness, 255);
}
