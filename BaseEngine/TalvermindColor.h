#pragma once

#include <cstdint>
#include <memory>

// A colour held as hue, saturation and brightness (each 0..1, a hue of 1 being
// a full turn), with the 8-bit red, green and blue derived from them when the
// colour is made. Colours are never changed after construction: a changed
// colour is a new object. Nothing shares a colour: hand-overs are clones.
class TalvermindColor
{
public:
    // Components outside 0..1 are clamped into it (NaN becomes 0) before the
    // bytes are derived; the stored components are the clamped ones.
    TalvermindColor(double hue, double saturation, double brightness, std::uint8_t a);

    // White, whatever this colour is (hover outlines of the editor).
    std::unique_ptr<TalvermindColor> ContrastColor() const;
    // White or black, whichever reads better as text drawn on this colour.
    std::unique_ptr<TalvermindColor> ForegroundColor() const;
    // Same hue, saturation and brightness; alpha is always 255.
    std::unique_ptr<TalvermindColor> Clone() const;

    double Hue = 0.0;
    double Saturation = 0.0;
    double Brightness = 0.0;
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t A = 0;

private:
    void convertToRgb();
    void setRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
};
