#include "InterfaceEngine/OutputWindows/HiddenRenderWindow.h"

#include <GL/glew.h>

#include "InteractionEngine/InterfaceHooks.h"
#include "InterfaceEngine/Shell/DisabledMainWindowControls.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/OpenGlContext.h"
#include "RenderEngine/RenderEngine.h"

namespace
{
// The window opened through the hooks, until they close it.
HiddenRenderWindow* hookedWindow = nullptr;
}

HiddenRenderWindow::HiddenRenderWindow(int width, int height) : width_(width), height_(height) {}

HiddenRenderWindow::~HiddenRenderWindow() = default;

bool HiddenRenderWindow::Activate()
{
    if (wasActivated_) {
        error_ = "Error in creating a hidden render window";
        return false;
    }
    wasActivated_ = true;
    previousContext_ = OpenGlContext::Current();
    disabledControls_ = std::make_unique<DisabledMainWindowControls>();
    if (width_ <= 0 || height_ <= 0) {
        error_ = "Error in creating a hidden render window";
        restoreEditor();
        return false;
    }

    OpenGlContext* shareWith = PrimaryWindow::GetOpenGlContext() ? PrimaryWindow::GetOpenGlContext()
                                                                   : previousContext_;
    // The context is current, with its framebuffer bound, once it exists.
    hglrc_ = OpenGlContext::CreateOffscreen(width_, height_, shareWith);
    const bool ready = hglrc_ && hglrc_->FramebufferWidth() == width_ && hglrc_->FramebufferHeight() == height_ &&
                       OpenGlContext::InitialiseGlew();
    if (!ready) {
        // No context at all: no pixel format fits; a context without the
        // framebuffer of the asked size or without its functions: the
        // format could not be used.
        error_ = hglrc_ ? "Unable to set a pixel format" : "Unable to choose a pixel format";
        if (hglrc_) {
            hglrc_->DoneCurrent();
            hglrc_.reset();
        }
        restoreEditor();
        return false;
    }

    glViewport(0, 0, width_, height_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    return true;
}

void HiddenRenderWindow::Deactivate()
{
    if (hglrc_) {
        // The read-back buffer lives in the editor's share group: free it here.
        if (hglrc_->IsCurrent() || hglrc_->MakeCurrent())
            RenderEngine::ReleaseReadBackBuffers();
        hglrc_->DoneCurrent();
        hglrc_.reset();
    }
    restoreEditor();
    delete this;
}

void HiddenRenderWindow::restoreEditor()
{
    if (PrimaryWindow::GetOpenGlContext())
        PrimaryWindow::ActivateOpenGl();
    else if (previousContext_)
        previousContext_->MakeCurrent();
    disabledControls_.reset();
}

void HiddenRenderWindow::InstallHooks()
{
    InterfaceHooks::ActivateHiddenRenderWindow = [](int width, int height) {
        if (hookedWindow)
            return false;
        auto* window = new HiddenRenderWindow(width, height);
        if (!window->Activate()) {
            // A failed activation still waits for its Deactivate, which gives
            // the editor its context and input back.
            window->Deactivate();
            return false;
        }
        hookedWindow = window;
        return true;
    };
    InterfaceHooks::DeactivateHiddenRenderWindow = [] {
        HiddenRenderWindow* window = hookedWindow;
        hookedWindow = nullptr;
        if (window)
            window->Deactivate();
    };
}
