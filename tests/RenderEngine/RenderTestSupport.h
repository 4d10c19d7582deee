#pragma once
// Drawing tests of the render engine: an off-screen framebuffer with the GL
// state the editor's context has (viewport, alpha blending, line smoothing),
// a book with one page, elements of the standard library, and read-back of
// single pixels (page y up, as glReadPixels gives rows bottom-up).
#include <GL/glew.h>

#include "support/GlTestContext.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/TalvermindBrush.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/ElementRenderInfo.h"
#include "ElementEngine/StandardLibrary/StandardElementLibrary.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "RenderEngine/RenderEngine.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace rendertest
{
struct Rgba
{
    int R = 0;
    int G = 0;
    int B = 0;
    int A = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << c.R << ", " << c.G << ", " << c.B << ", " << c.A << ")";
}

// Same red, green and blue within the tolerance.
inline bool Near(const Rgba& a, const Rgba& b, int tolerance = 3)
{
    return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

inline Rgba ColorOf(const TalvermindColor& color)
{
    return {color.R, color.G, color.B, color.A};
}

inline Rgba ReadPixel(int x, int y)
{
    std::uint8_t bgra[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    return {bgra[2], bgra[1], bgra[0], bgra[3]};
}

// Every pixel of the rectangle, rows bottom first.
inline std::vector<Rgba> ReadPixels(int x, int y, int width, int height)
{
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    std::vector<Rgba> pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i], bgra[4 * i + 3]};
    return pixels;
}

// Pixels of the rectangle that differ from the colour by more than the tolerance.
inline int CountDifferent(int x, int y, int width, int height, const Rgba& color, int tolerance = 3)
{
    int count = 0;
    for (const Rgba& pixel : ReadPixels(x, y, width, height))
        if (!Near(pixel, color, tolerance))
            ++count;
    return count;
}

inline std::unique_ptr<PageElementFormat> SolidFormat(const TalvermindColor& color)
{
    auto format = std::make_unique<PageElementFormat>();
    format->Background = std::make_unique<TalvermindBrush>(
        GradientStyle::SOLID, std::make_unique<TalvermindColor>(color.Hue, color.Saturation, color.Brightness, 255),
        nullptr);
    return format;
}

inline Element* Shape(const std::string& name)
{
    return StandardElementLibrary::Instance().GetElementByName(name);
}

// A fixture with a current off-screen context of kSize x kSize pixels (or
// the size a derived fixture's constructor sets), the editor's GL state and a
// book with one page. Elements are made while the context is current, so
// their textures exist.
class RenderFixture : public ::testing::Test
{
protected:
    static constexpr int kSize = 200;

    void SetUp() override
    {
        REQUIRE_GL_CONTEXT(context, frameWidth_, frameHeight_);
        context_ = std::move(context);
        // Elements up to 509 pixels a side, at least 20.
        PrimaryWindow::SetDpiForTesting(192.0);
        glViewport(0, 0, frameWidth_, frameHeight_);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_LINE_SMOOTH);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        book_ = std::make_unique<Book>();
        page_ = book_->AddPage(std::make_unique<Page>(book_.get()));
    }

    void TearDown() override
    {
        RenderEngine::TheElementRenderInfo = nullptr;
        // Textures are freed while the context is still current.
        book_.reset();
        context_.reset();
    }

    // One pixel per page unit, cleared to transparent black.
    static void UsePageView()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, kSize, 0.0, kSize, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Looks at the 3D scene's y-z plane: scene y to the right, scene z up, the
    // view's lower-left corner at (left, bottom), one pixel per unit, cleared
    // to transparent black.
    static void UseSceneView(double left, double bottom)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(left, left + kSize, bottom, bottom + kSize, -10000.0, 10000.0);
        glMatrixMode(GL_MODELVIEW);
        const GLdouble yzx[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
        glLoadMatrixd(yzx);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Makes the element the one being drawn (TheElementRenderInfo).
    ElementRenderInfo& PointAt(PageElement* element, bool is2d = true)
    {
        info_ = ElementRenderInfo();
        info_.X = element->GetX();
        info_.Y = element->GetY();
        info_.Width = element->GetWidth();
        info_.Height = element->GetHeight();
        info_.Background = element->GetFormat()->Background.get();
        info_.ThePageElement = element;
        info_.Is2d = is2d;
        RenderEngine::TheElementRenderInfo = &info_;
        return info_;
    }

    PageElement* AddElement(const std::string& shape, double x, double y, double width, double height,
                            const TalvermindColor& fill, const std::string& text = "")
    {
        auto element = std::make_unique<PageElement>(Shape(shape), x, y, width, height, SolidFormat(fill), text,
                                                     page_, true);
        PageElement* added = element.get();
        page_->PageElements.push_back(std::move(element));
        return added;
    }

    // The page in page pixels (one pixel per page unit) on the clear colour.
    void Render(const Rgba& clear = {0, 0, 0, 255})
    {
        RenderEngine::RenderPage(page_, 0.0, kSize, 0.0, kSize, context_.get(), false, static_cast<float>(clear.R),
                                 static_cast<float>(clear.G), static_cast<float>(clear.B), 1.0f);
    }

    int frameWidth_ = kSize;
    int frameHeight_ = kSize;
    std::unique_ptr<OpenGlContext> context_;
    std::unique_ptr<Book> book_;
    Page* page_ = nullptr;
    ElementRenderInfo info_;
};

// A RenderFixture whose tests start in the page view (UsePageView).
class PageViewFixture : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        if (IsSkipped())
            return;
        UsePageView();
    }
};

const Rgba kBlack{0, 0, 0, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

// A picture file (PNG) of 8 by 8 pixels: the top half in one colour, the
// bottom half in another.
inline std::vector<std::uint8_t> TwoColourPng(const Rgba& top, const Rgba& bottom)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(top.R, top.G, top.B));
    QPainter painter(&image);
    painter.fillRect(0, 4, 8, 4, QColor(bottom.R, bottom.G, bottom.B));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}
} // namespace rendertest
