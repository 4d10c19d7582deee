// The presentation views of a page: the 2D view in which elements flip and
// fade during transitions, the lit 3D view of the elements placed in space,
// and the twelve cube faces (six per eye) of a VR 360 frame.
#include "RenderEngine/RenderEngine.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "BaseEngine/HyperConnection.h"
#include "BaseEngine/HyperConnectionBranch.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "BaseEngine/PageElementFormat.h"
#include "BaseEngine/Presentation.h"
#include "BaseEngine/TalvermindColor.h"
#include "ElementEngine/Element.h"
#include "ElementEngine/ElementRenderInfo.h"
#include "InteractionEngine/InteractionEngine.h"
#include "Platform/GlTextures.h"
#include "Platform/OpenGlContext.h"
#include "RenderEngine/RenderBatch.h"
#include "RenderEngine/RenderTessellation.h"
#include "RenderEngine/SceneBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kFieldOfView = 75.0;
constexpr double kCubeFaceFieldOfView = 90.0;
constexpr double kNear = 20.0;
constexpr double kFar = 10000.0;
constexpr double kOrthoNear = -1000.0;
constexpr double kOrthoFar = 1000.0;
// Half the distance between the eyes of a VR 360 frame, in page pixels.
constexpr double kHalfEyeDistance = 7.0;
// The flip of the element of the current transition, relative to the others'.
constexpr double kCurrentTransitionTurn = 0.7;
constexpr float kConnectionWidth = 2.0f;
// How far beyond its edges a cube face still counts as seeing a box: a
// fraction of its half width and half height (a few pixels at any face
// size, more than smoothed lines and rounding can reach).
constexpr double kCubeFaceMargin = 0.05;
constexpr int kCubeFacesPerFrame = 12;

// The aspect ratio of an ordinary 3D frame: the playing presentation's, or,
// with none, the viewport's.
double frameAspectRatio()
{
    if (const Presentation* presentation = InteractionEngine::GetPresentation())
        return presentation->GetAspectRatio();
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return viewport[3] > 0 ? static_cast<double>(viewport[2]) / viewport[3] : 1.0;
}

// Turns what follows by angle degrees about the axis through the point.
void turnAbout(double x, double y, double z, double angle, double axisX, double axisY, double axisZ)
{
    glTranslated(x, y, z);
    glRotated(angle, axisX, axisY, axisZ);
    glTranslated(-x, -y, -z);
}

// Two lights relative to the eye; the current colour drives ambient and diffuse.
void setLighting(double eyeY, double eyeZ)
{
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const GLfloat noSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat blueish[4] = {0.0f, 0.0f, 0.2f, 1.0f};
    const GLfloat position0[4] = {0.0f, static_cast<GLfloat>(1000.0 - eyeZ), 0.0f, 1.0f};
    const GLfloat position1[4] = {0.0f, static_cast<GLfloat>(-eyeZ - 500.0), static_cast<GLfloat>(2.0 * eyeY), 1.0f};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, noSpecular);
    glLightfv(GL_LIGHT0, GL_POSITION, position0);
    glEnable(GL_LIGHT1);
    glLightfv(GL_LIGHT1, GL_AMBIENT, none);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, blueish);
    glLightfv(GL_LIGHT1, GL_SPECULAR, noSpecular);
    glLightfv(GL_LIGHT1, GL_POSITION, position1);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
}

// The camera of a VR cube face seen by one eye: the eye is moved sideways,
// perpendicular to its horizontal offset from the centre, and the face looks
// from there towards the centre (0), away from it (1), down (2), up (3), to
// the left (4) or to the right (5), always on the eye's level.
void lookAtCubeFace(int face, int eye, double eyeX, double eyeY, double eyeZ, double centerX, double centerY)
{
    double offsetX = eyeX - centerX;
    double offsetY = eyeY - centerY;
    double length = std::hypot(offsetX, offsetY);
    if (!(length > 0.0) || !std::isfinite(length)) {
        // An eye on the axis has no direction towards it: take one.
        offsetX = 1.0;
        offsetY = 0.0;
        length = 1.0;
    }
    const double side = eye == 0 ? kHalfEyeDistance : -kHalfEyeDistance;
    const double movedX = eyeX + side * offsetY / length;
    const double movedY = eyeY - side * offsetX / length;
    // The offset of the moved eye: towards the centre is -offset.
    double dx = movedX - centerX;
    double dy = movedY - centerY;
    const double movedLength = std::hypot(dx, dy);
    if (movedLength > 0.0 && std::isfinite(movedLength)) {
        dx /= movedLength;
        dy /= movedLength;
    }
    else {
        dx = offsetX / length;
        dy = offsetY / length;
    }

    switch (face) {
    case 1: // away from the centre
        gluLookAt(movedX, movedY, eyeZ, movedX + dx, movedY + dy, eyeZ, 0.0, 0.0, 1.0);
        break;
    case 2: // straight down, the top of the image towards the centre
        gluLookAt(movedX, movedY, eyeZ, movedX, movedY, eyeZ - 1.0, -dx, -dy, 0.0);
        break;
    case 3: // straight up, the top of the image away from the centre
        gluLookAt(movedX, movedY, eyeZ, movedX, movedY, eyeZ + 1.0, dx, dy, 0.0);
        break;
    case 4: // to the left
        gluLookAt(movedX, movedY, eyeZ, movedX + dy, movedY - dx, eyeZ, 0.0, 0.0, 1.0);
        break;
    case 5: // to the right
        gluLookAt(movedX, movedY, eyeZ, movedX - dy, movedY + dx, eyeZ, 0.0, 0.0, 1.0);
        break;
    default: // towards the centre
        gluLookAt(movedX, movedY, eyeZ, movedX - dx, movedY - dy, eyeZ, 0.0, 0.0, 1.0);
        break;
    }
}

// The clear colour of a frame, 0..1 with alpha 1.
void frameClearColor(const Page* page, bool is2d, float* rgba)
{
    const TalvermindColor* color = nullptr;
    std::unique_ptr<TalvermindColor> defaultColor;
    if (is2d) {
        color = page ? page->GetEditorAnd2dBackgroundColor() : nullptr;
        if (!color) {
            defaultColor = RenderEngine::CreateDefaultBackgroundColor();
            color = defaultColor.get();
        }
    }
    else {
        color = page ? page->GetThreedBackgroundColor() : nullptr;
    }
    rgba[0] = color ? color->R / 255.0f : 0.0f;
    rgba[1] = color ? color->G / 255.0f : 0.0f;
    rgba[2] = color ? color->B / 255.0f : 0.0f;
    rgba[3] = 1.0f;
}

// Where the elements of the VR frame being made lie in the scene, learnt
// while its first face (face 0 of eye 0) is drawn and used by its other
// eleven faces, provided nothing else was drawn between them and the
// elements have neither changed nor moved.
struct VrScene
{
    const Page* ThePage = nullptr;
    // Per element in page order: the element and the numbers that place it.
    std::vector<const PageElement*> Elements;
    std::vector<std::array<double, 8>> Placements;
    std::vector<SceneBox> Boxes;
    // The face (eye * 6 + face) that may come next; -1 for none.
    int NextFace = -1;
};
VrScene vrScene;

std::array<double, 8> placementOf(const PageElement& element)
{
    return {element.GetX(), element.GetY(), element.GetWidth(), element.GetHeight(),
            element.X3d, element.Y3d, element.Z3d, element.Tetha3d};
}

// Whether the scene learnt still describes the page's elements.
bool sceneDescribes(const VrScene& scene, const Page* page)
{
    if (scene.ThePage != page || scene.Elements.size() != page->PageElements.size() ||
        scene.Boxes.size() != page->PageElements.size())
        return false;
    for (std::size_t i = 0; i < scene.Elements.size(); ++i) {
        const PageElement* element = page->PageElements[i].get();
        if (scene.Elements[i] != element || scene.Placements[i] != placementOf(*element))
            return false;
    }
    return true;
}

// The projection matrix times the model-view matrix now set.
std::array<double, 16> currentClipMatrix()
{
    GLdouble projection[16];
    GLdouble modelView[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    std::array<double, 16> clip{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += projection[4 * k + row] * modelView[4 * column + k];
            clip[static_cast<std::size_t>(4 * column + row)] = sum;
        }
    return clip;
}
} // namespace

bool RenderEngine::cubeFaceCulling_ = true;
bool RenderEngine::vrFrameKeys_ = true;
bool RenderEngine::isAlphaKept_ = false;

std::vector<std::uint64_t> RenderEngine::VrFrameKey(const Page* page, bool is2d, int width, int height)
{
    const OpenGlContext* context = OpenGlContext::Current();
    if (!vrFrameKeys_ || is2d || !page || !context)
        return {};
    std::vector<std::uint64_t> key;
    key.reserve(16 + 11 * page->PageElements.size());
    const auto add = [&key](double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        key.push_back(bits);
    };
    key.push_back(context->GetSerial());
    key.push_back(GlTextures::GetChangeCount());
    key.push_back(reinterpret_cast<std::uintptr_t>(page));
    key.push_back(page->GetGeometryVersion());
    key.push_back(static_cast<std::uint64_t>(static_cast<std::uint32_t>(width)) << 32 |
                  static_cast<std::uint32_t>(height));
    float clearColor[4];
    frameClearColor(page, is2d, clearColor);
    for (const float component : clearColor)
        add(component);
    for (const double value :
         {lookAtEyeX_, lookAtEyeY_, lookAtEyeZ_, lookAtCenterX_, lookAtCenterY_, lookAtCenterZ_})
        add(value);
    for (const std::unique_ptr<PageElement>& element : page->PageElements) {
        key.push_back(reinterpret_cast<std::uintptr_t>(element.get()));
        key.push_back(reinterpret_cast<std::uintptr_t>(element->TheElement));
        key.push_back(reinterpret_cast<std::uintptr_t>(element->GetData()));
        for (const double value : placementOf(*element))
            add(value);
    }
    return key;
}

void RenderEngine::RenderPagePresentation(Page* page, bool is2d, bool swapBuffers, int cubeMapFace, int eyeNumber)
{
    // Anything drawn between the faces of a VR frame ends what was learnt.
    vrScene = VrScene();
    renderPresentationFrame(page, is2d, swapBuffers, cubeMapFace, eyeNumber, nullptr, nullptr);
}

bool RenderEngine::renderCubeFace(Page* page, bool is2d, int face, int eye, float* clearColor)
{
    frameClearColor(page, is2d, clearColor);
    const int index = (eye == 1 ? 6 : 0) + face;
    const bool canCull = cubeFaceCulling_ && !is2d && page && face >= 0 && face <= 5;
    if (canCull && index == 0) {
        // The first face draws everything and learns where it lies.
        VrScene scene;
        scene.ThePage = page;
        for (const std::unique_ptr<PageElement>& element : page->PageElements) {
            scene.Elements.push_back(element.get());
            scene.Placements.push_back(placementOf(*element));
        }
        renderPresentationFrame(page, is2d, false, face, eye, nullptr, &scene.Boxes);
        scene.NextFace = 1;
        vrScene = std::move(scene);
        return true;
    }
    if (!canCull || index != vrScene.NextFace || !sceneDescribes(vrScene, page)) {
        vrScene = VrScene();
        renderPresentationFrame(page, is2d, false, face, eye, nullptr, nullptr);
        return true;
    }
    vrScene.NextFace = index + 1 < kCubeFacesPerFrame ? index + 1 : -1;

    setPresentationCamera(false, face, eye);
    const std::array<double, 16> clip = currentClipMatrix();
    std::vector<char> drawn(vrScene.Boxes.size(), 0);
    bool seesAny = false;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        drawn[i] = vrScene.Boxes[i].IsOutsideView(clip.data(), kCubeFaceMargin) ? 0 : 1;
        seesAny = seesAny || drawn[i];
    }
    if (!seesAny) {
        // As a frame drawn would leave it.
        glDisable(GL_LIGHTING);
        return false;
    }
    renderPresentationFrame(page, is2d, false, face, eye, &drawn, nullptr);
    return true;
}

void RenderEngine::renderPresentationFrame(Page* page, bool is2d, bool swapBuffers, int cubeMapFace, int eyeNumber,
                                           const std::vector<char>* drawn, std::vector<SceneBox>* boxes)
{
    const double opacity = std::clamp(1.0 - orthoRotatePresentation_ / 90.0, 0.0, 1.0);
    setPresentationCamera(is2d, cubeMapFace, eyeNumber);

    float clearColor[4];
    frameClearColor(page, is2d, clearColor);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClear(is2d ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Blending reads no alpha from the framebuffer: keeping the cleared one
    // changes no colour.
    if (isAlphaKept_)
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);

    if (page) {
        if (is2d) {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        else {
            glEnable(GL_DEPTH_TEST);
        }
        setConnectionColor(page);
        if (is2d)
            renderPresentationLabels(page, opacity);
        renderPresentationElements(page, is2d, opacity, drawn, boxes);
        if (is2d)
            renderPresentationConnections(page, clearColor);
    }

    finishFrame(nullptr, swapBuffers);
    if (isAlphaKept_)
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!is2d)
        glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
}

void RenderEngine::setPresentationCamera(bool is2d, int cubeMapFace, int eyeNumber)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (is2d) {
        glOrtho(orthoLeftPresentation_, orthoRightPresentation_, orthoBottomPresentation_, orthoTopPresentation_,
                kOrthoNear, kOrthoFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return;
    }

    const bool isCubeFace = cubeMapFace >= 0 && cubeMapFace <= 5;
    if (isCubeFace)
        gluPerspective(kCubeFaceFieldOfView, 1.0, kNear, kFar);
    else
        gluPerspective(kFieldOfView, frameAspectRatio(), kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // With the identity model-view the lights stay where they are relative to the eye.
    setLighting(lookAtEyeY_, lookAtEyeZ_);
    if (isCubeFace)
        lookAtCubeFace(cubeMapFace, eyeNumber == 1 ? 1 : 0, lookAtEyeX_, lookAtEyeY_, lookAtEyeZ_, lookAtCenterX_,
                       lookAtCenterY_);
    else
        gluLookAt(lookAtEyeX_, lookAtEyeY_, lookAtEyeZ_, lookAtCenterX_, lookAtCenterY_, lookAtCenterZ_, 0.0, 0.0,
                  1.0);
}

void RenderEngine::renderPresentationLabels(Page* page, double opacity)
{
    for (HyperConnectionBranch* branch : labelledBranches(page)) {
        CurrentBranch = branch;
        glPushMatrix();
        turnAbout(branch->GetLabelX() + branch->GetLabelWidth() / 2.0,
                  branch->GetLabelY() + branch->GetLabelHeight() / 2.0, 0.0, orthoRotatePresentation_, 1.0, 0.0,
                  0.0);
        glColor4d(1.0, 1.0, 1.0, opacity);
        RenderLabelWithTexture(branch);
        glPopMatrix();
    }
    CurrentBranch = nullptr;
    glColor4ub(255, 255, 255, 255);
}

void RenderEngine::renderPresentationElements(Page* page, bool is2d, double opacity, const std::vector<char>* drawn,
                                              std::vector<SceneBox>* boxes)
{
    if (boxes)
        boxes->assign(page->PageElements.size(), SceneBox());
    for (std::size_t index = 0; index < page->PageElements.size(); ++index) {
        const std::unique_ptr<PageElement>& pageElement = page->PageElements[index];
        if (!pageElement->TheElement)
            continue;
        if (drawn && (index >= drawn->size() || !(*drawn)[index]))
            continue;
        ElementRenderInfo info = elementRenderInfo(pageElement.get());
        info.Is2d = is2d;
        TheElementRenderInfo = &info;

        glPushMatrix();
        const double centerX = info.X + info.Width / 2.0;
        const double centerY = info.Y + info.Height / 2.0;
        // Every primitive of the element takes this opacity: its parts,
        // outlines and folder bodies fade alike.
        double elementOpacity = 1.0;
        if (!is2d) {
            turnAbout(pageElement->X3d, pageElement->Y3d, pageElement->Z3d, 180.0 * pageElement->Tetha3d / kPi, 0.0,
                      0.0, 1.0);
        }
        else if (pageElement->TheElement->RequiresData) {
            // Charts never turn or fade.
        }
        else if (pageElement->IsCurrentTransition) {
            turnAbout(centerX, centerY, 0.0, kCurrentTransitionTurn * orthoRotatePresentation_, 1.0, 0.0, 0.0);
        }
        else {
            turnAbout(centerX, centerY, 0.0, orthoRotatePresentation_, 0.0, 1.0, 0.0);
            elementOpacity = opacity;
        }
        RenderBatch::SetOpacity(elementOpacity);
        RenderBatch::SetColor(255, 255, 255, 255);
        SceneBox drawnBox;
        if (boxes)
            RenderBatch::SetDrawnBox(&drawnBox);
        pageElement->TheElement->Render(&info);
        if (boxes) {
            RenderBatch::SetDrawnBox(nullptr);
            // In the scene, as the turn above places it.
            (*boxes)[index] = is2d ? drawnBox
                                   : drawnBox.TurnedAboutVertical(pageElement->X3d, pageElement->Y3d,
                                                                  180.0 * pageElement->Tetha3d / kPi);
        }
        RenderBatch::SetOpacity(1.0);
        glPopMatrix();
        TheElementRenderInfo = nullptr;
    }
}

void RenderEngine::renderPresentationConnections(Page* page, const float* clearColor)
{
    glLineWidth(kConnectionWidth);
    setConnectionColor(page);
    for (const std::unique_ptr<PageElement>& pageElement : page->PageElements)
        for (HyperConnection* connection : pageElement->GetInConnections()) {
            if (connection->Branches.empty())
                continue;
            const HyperConnection::Point target = connection->GetTargetConnectionPoint();
            const HyperConnection::Point start = branchesStart(*connection);
            if (connection->ShowArrow) {
                const Polygon triangle = arrowHead(*connection);
                if (!triangle.empty()) {
                    RenderTessellation::TessellatePlane(triangle);
                    glColor4f(clearColor[0], clearColor[1], clearColor[2], 1.0f);
                    glBegin(GL_LINE_STRIP);
                    for (std::size_t i = 0; i < triangle.size(); i += 2)
                        glVertex3d(triangle[i], triangle[i + 1], 0.0);
                    glVertex3d(triangle[0], triangle[1], 0.0);
                    glEnd();
                    setConnectionColor(page);
                }
            }

            if (connection->Branches.size() > 1) {
                glBegin(GL_LINES);
                glVertex3d(target.first, target.second, 0.0);
                glVertex3d(start.first, start.second, 0.0);
                glEnd();
            }
            for (const std::unique_ptr<HyperConnectionBranch>& branch : connection->Branches)
                renderBranchLine(*branch, start);
        }
}
