// The editor context's drawing state (kept apart from the Qt window code:
// this file talks to OpenGL through GLEW).
#include <GL/glew.h>

#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "Platform/OpenGlContext.h"

void PrimaryWindow::ActivateOpenGl()
{
    if (!openGlContext_ || !openGlContext_->MakeCurrent())
        return;
    glViewport(0, 0, width_, renderHeight_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
}
