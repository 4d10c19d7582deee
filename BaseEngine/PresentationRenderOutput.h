#pragma once
// The default output of presentations: frames drawn by the render engine in
// the OpenGL context of the window that plays (the presentation window, or
// the hidden render window for video).
#include "BaseEngine/Presentation.h"

class PresentationRenderOutput : public PresentationOutput
{
public:
    static PresentationRenderOutput& Instance();

    void RenderScreen(Page* page, bool is2d) override;
    std::unique_ptr<std::uint8_t[]> RenderVideoFrame(Page* page, bool is2d, int width, int height, bool isWmv,
                                                     std::unique_ptr<std::uint8_t[]> reused) override;
    void RenderVrFace(Page* page, bool is2d, int width, int height, std::uint8_t* frame, int face, int eye,
                      PresentationVrFaces& faces) override;
    std::vector<std::uint64_t> VrFrameKey(Page* page, bool is2d, int width, int height) override;
};
