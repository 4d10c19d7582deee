/*
 * Forwards a presentation's drawing requests to static functions of RenderEngine and passes back
 * what they return, adding no data members of its own.
 */
#include "BaseEngine/PresentationRenderOutput.h"

#include "RenderEngine/RenderEngine.h"

#include <type_traits>

// RenderVrFace hands its faces argument to the engine by reference without converting it, so the
// two names must denote one type; a mismatch stops the build here.
static_assert(std::is_same_v<PresentationVrFaces, RenderEngine::VrFaces>,
              "the presentation keeps the VR cube faces in the render engine's form");

PresentationRenderOutput& PresentationRenderOutput::Instance()
{
    // Built on the first call and kept until the program exits; callers borrow the reference.
    static PresentationRenderOutput output;
    return output;
}

void PresentationRenderOutput::RenderScreen(Page* page, bool is2d)
{
    RenderEngine::RenderPagePresentation(page, is2d, true, -1, -1);
}

std::unique_ptr<std::uint8_t[]> PresentationRenderOutput::RenderVideoFrame(Page* page, bool is2d, int width,
                                                                           int height, bool isWmv,
                                                                           std::unique_ptr<std::uint8_t[]> reused)
{
    // Ownership of the reused buffer moves into the engine, so the caller must continue with the
    // returned pointer.
    return RenderEngine::RenderPagePresentationPixelBuffer(page, is2d, width, height, isWmv, std::move(reused));
}

void PresentationRenderOutput::RenderVrFace(Page* page, bool is2d, int width, int height, std::uint8_t* frame,
                                            int face, int eye, PresentationVrFaces& faces)
{
    RenderEngine::RenderPagePresentationPixelBufferVr(page, is2d, width, height, frame, face, eye, faces);
}

std::vector<std::uint64_t> PresentationRenderOutput::VrFrameKey(Page* page, bool is2d, int width, int height)
{
    return RenderEngine::VrFrameKey(page, is2d, width, height);
}
