// GLEW side of the OpenGL context seam: no Qt OpenGL header may appear here.
#include <GL/glew.h>

#include "Platform/OpenGlContext.h"

bool OpenGlContext::InitialiseGlew()
{
    if (!HasCurrent())
        return false;
    glewExperimental = GL_TRUE;
    GLenum result = glewInit();
    // Under EGL GLEW reports that it found no GLX display, yet it has loaded
    // every entry point through the current context: that is a success.
    if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY)
        return false;
    return glGetString(GL_VERSION) != nullptr;
}

bool OpenGlContext::HasOpenGl21() { return GLEW_VERSION_2_1 != 0; }

bool OpenGlContext::HasPixelBufferObjects()
{
    return GLEW_ARB_pixel_buffer_object != 0;
}
