#pragma once
// An off-screen OpenGL context for tests that draw; skips the test when no
// display with OpenGL is available.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/OpenGlContext.h"

inline std::unique_ptr<OpenGlContext> MakeTestGlContext(int width = 64, int height = 64)
{
    auto context = OpenGlContext::CreateOffscreen(width, height);
    if (context && !OpenGlContext::InitialiseGlew())
        context.reset();
    return context;
}

#define REQUIRE_GL_CONTEXT(var, w, h)                                            \
    auto var = MakeTestGlContext(w, h);                                          \
    if (!var)                                                                    \
    GTEST_SKIP() << "no OpenGL context (run the tests through tools/test.sh)"
