#pragma once
// The main window: one frameless window over the desktop work area. Its named
// parts, top to bottom: the title bar (its picture, the menu, the file name,
// minimise and close), the toolbar, the editor view's container and the
// bottom panel. Keys reaching the window go to the shortcut table; a close
// request asks like the close button.
#include <QtWidgets/QWidget>

class MainWindow : public QWidget
{
public:
    MainWindow();

    // Creates the bands at the current layout metrics.
    void CreateParts();

    QWidget* GetTitleBar() const { return titleBar_; }
    QWidget* GetToolbar() const { return toolbar_; }
    QWidget* GetBottomPanel() const { return bottomPanel_; }

    // Puts the window back over the work area (PrimaryWindow's place and
    // size) when it is elsewhere: after the window manager moved or resized
    // it, or after the work area moved. Waits for the next pass of the event
    // loop, so that a move in progress ends first. Nothing is done before
    // SetPlaced: until then the window takes the place the manager gives.
    void KeepOverWorkArea();
    // The window has the place it is laid out for (PrimaryWindow's).
    void SetPlaced() { isPlaced_ = true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* titleBar_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QWidget* bottomPanel_ = nullptr;
    bool isPlacePending_ = false;
    bool isPlaced_ = false;
};

struct ButtonInfo;
// The title bar's minimise and close buttons.
void OnMinimizeButtonClicked(ButtonInfo* button);
void OnCloseButtonClicked(ButtonInfo* button);
// The minimise button's caption top margin that centres the underscores, for
// a title bar th pixels high.
int MinimizeCaptionTopMargin(int th);
