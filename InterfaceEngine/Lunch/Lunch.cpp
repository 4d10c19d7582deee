// Entry point. Until the editor exists this opens the main window with its
// OpenGL view and clears it to the editor's background.
#include <GL/glew.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QWidget>

#include <memory>

#include "Platform/OpenGlContext.h"

namespace
{
class EditorView : public QWindow
{
public:
    EditorView() { setSurfaceType(QSurface::OpenGLSurface); }

protected:
    void exposeEvent(QExposeEvent*) override { render(); }

private:
    void render()
    {
        if (!isExposed())
            return;
        if (!context_)
        {
            context_ = OpenGlContext::CreateForWindow(this);
            if (!context_ || !context_->MakeCurrent() || !OpenGlContext::InitialiseGlew())
                return;
        }
        context_->MakeCurrent();
        glViewport(0, 0, width() * devicePixelRatio(), height() * devicePixelRatio());
        glClearColor(0.2f, 0.22f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        context_->SwapBuffers();
    }
    std::unique_ptr<OpenGlContext> context_;
};
}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Talvermind Zavu");
    auto* view = new EditorView();
    window.setCentralWidget(QWidget::createWindowContainer(view));
    window.resize(1280, 800);
    window.show();
    return application.exec();
}
