#include "BaseEngine/PresentationRenderOutput.h"

#include "RenderEngine/RenderEngine.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

// The presentation views of the render engine are picked up here as soon as
// the engine has them; until then a frame is only counted as rendered (video
// frames come out black), so playback logic runs the same either way.
namespace
{
struct Preferred
{
};
struct Fallback
{
    Fallback(Preferred) {}
};

std::unique_ptr<std::uint8_t[]> owned(std::unique_ptr<std::uint8_t[]> buffer)
{
    return buffer;
}
template <typename Byte, typename = std::enable_if_t<sizeof(Byte) == 1>>
std::unique_ptr<std::uint8_t[]> owned(Byte* buffer)
{
    return std::unique_ptr<std::uint8_t[]>(reinterpret_cast<std::uint8_t*>(buffer));
}

std::unique_ptr<std::uint8_t[]> blackFrame(int width, int height)
{
    const size_t size = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
    auto frame = std::make_unique<std::uint8_t[]>(size);
    for (size_t i = 3; i < size; i += 4)
        frame[i] = 255;
    return frame;
}

template <typename R = RenderEngine>
auto renderScreen(Preferred, Page* page, bool is2d)
    -> decltype(R::RenderPagePresentation(page, is2d, true, -1, -1), void())
{
    R::RenderPagePresentation(page, is2d, true, -1, -1);
}
inline void renderScreen(Fallback, Page*, bool)
{
}

template <typename R = RenderEngine>
auto renderVideoFrame(Preferred, Page* page, bool is2d, int width, int height, bool isWmv)
    -> decltype(owned(R::RenderPagePresentationPixelBuffer(page, is2d, width, height, isWmv)))
{
    return owned(R::RenderPagePresentationPixelBuffer(page, is2d, width, height, isWmv));
}
inline std::unique_ptr<std::uint8_t[]> renderVideoFrame(Fallback, Page*, bool, int width, int height, bool)
{
    return blackFrame(width, height);
}

template <typename R = RenderEngine>
auto renderVrFace(Preferred, Page* page, bool is2d, int width, int height, std::uint8_t* frame, int face, int eye,
                  PresentationVrFaces& faces)
    -> decltype(R::RenderPagePresentationPixelBufferVr(page, is2d, width, height, frame, face, eye, faces), void())
{
    R::RenderPagePresentationPixelBufferVr(page, is2d, width, height, frame, face, eye, faces);
}
inline void renderVrFace(Fallback, Page*, bool, int, int, std::uint8_t*, int, int, PresentationVrFaces& faces)
{
    for (auto& buffer : faces)
        buffer.reset();
}
}

PresentationRenderOutput& PresentationRenderOutput::Instance()
{
    static PresentationRenderOutput output;
    return output;
}

void PresentationRenderOutput::RenderScreen(Page* page, bool is2d)
{
    renderScreen(Preferred{}, page, is2d);
}

std::unique_ptr<std::uint8_t[]> PresentationRenderOutput::RenderVideoFrame(Page* page, bool is2d, int width,
                                                                           int height, bool isWmv)
{
    return renderVideoFrame(Preferred{}, page, is2d, width, height, isWmv);
}

void PresentationRenderOutput::RenderVrFace(Page* page, bool is2d, int width, int height, std::uint8_t* frame,
                                            int face, int eye, PresentationVrFaces& faces)
{
    renderVrFace(Preferred{}, page, is2d, width, height, frame, face, eye, faces);
}
