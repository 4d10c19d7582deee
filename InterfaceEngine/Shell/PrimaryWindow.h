#pragma once
// The main window's display metrics. Every size on screen, every conversion
// between points (1/72 inch) and pixels and every font size derives from the
// numbers fixed here once at start-up:
//   1. SetPixelScale() reads the screen's DPI and computes the layout DPI
//      (clamped to 144..192), the widget DPI, the pixel scale and the fonts;
//   2. SetLayoutMetrics() computes the bar and panel heights and the height of
//      the OpenGL view from the desktop work area.
// Both steps compute from fixed base values, so running them again (tests do)
// gives the same result for the same input. Before they run, the fields hold
// their load values (96 DPI, scale 1.0, ...).
//
// This header includes no Qt widget header: the window itself lives behind it
// in the .cpp files of the shell.

#include <memory>

class Element;
class OpenGlContext;
class QImage;
class QPoint;
class QRect;
class QWidget;
struct ButtonInfo;

class PrimaryWindow
{
public:
    PrimaryWindow() = delete;

    // Step A: reads the vertical DPI of the primary screen (96 when there is
    // no screen) and computes the DPI fields, the pixel scale and the fonts.
    static void SetPixelScale();
    // Step A with a given screen DPI instead of the screen's (tests, and any
    // caller that knows the DPI).
    static void SetPixelScale(double screenDpi);
    // Tests: step A with this screen DPI, then step B with this work area.
    static void SetDpiForTesting(double screenDpi, int workAreaRight = 1920, int workAreaBottom = 1040);

    // Puts every metric back to its load value, as before step A (tests
    // start from it, whatever ran before them).
    static void ResetMetrics();

    // Step B: reads the work area of the primary screen: the one the
    // window manager publishes, or, when it publishes none (i3), the screen
    // less the strips its bar and docks reserve.
    static void SetLayoutMetrics();
    // Step B with the work area's right and bottom edges, for a work area
    // that starts at 0,0.
    static void SetLayoutMetrics(int workAreaRight, int workAreaBottom);
    // Step B with the work area's edges; the main window is placed at its
    // top-left corner and is as large as the work area.
    static void SetLayoutMetrics(int workAreaLeft, int workAreaTop, int workAreaRight, int workAreaBottom);
    static int GetWorkAreaLeft() { return workAreaLeft_; }
    // The work area moved (a panel went to another edge): the main window
    // follows its top-left corner; its size stays the one it was laid out at.
    static void MoveWorkArea(int workAreaLeft, int workAreaTop);
    static int GetWorkAreaTop() { return workAreaTop_; }

    // The screen's vertical DPI as Qt reports it in its own pixels (the
    // logical DPI of the primary screen), or 96 without a screen.
    static double ReadScreenDpi();

    static double GetDpi() { return dpi_; }
    static double GetDpiWidget() { return dpiWidget_; }
    static double GetPixelScale() { return pixelScale_; }
    static bool UseSmallFontForForms() { return useSmallFontForForms_; }

    static float GetFontSize() { return fontSize_; }
    static float GetFontSizeLabel() { return fontSizeLabel_; }
    static float GetFontSizeWidget() { return fontSizeWidget_; }
    // The interface font size handed to the shared fonts: whole part of 0.56 x th.
    static int GetInterfaceFontSize() { return interfaceFontSize_; }

    static int GetTitlebarHeight() { return titlebarHeight_; }
    static int GetToolbarHeight() { return toolbarHeight_; }
    static int GetRenderVerticalMargin() { return renderVerticalMargin_; }
    static double GetWidgetHeight() { return widgetHeight_; }
    static int GetWidth() { return width_; }
    static int GetHeight() { return height_; }
    static double GetRenderHeight() { return static_cast<double>(renderHeight_); }
    static int GetRenderHeightPixels() { return renderHeight_; }

    // pixel / dpi x 72
    static double PixelToPoint(double pixel);
    // dpi x (point / 72)
    static double PointToPixel(double point);
    // point / 72 x 192, whatever the screen.
    static double PointToPixelDpi192(double point);

    // ---- The main window and its OpenGL view (PrimaryWindowShell.cpp) ----
    // Creates the main window with its OpenGL view, the interaction engine
    // and the first frame, then offers the sample. Until it returns (the
    // questions at start answered), no input reaches the program's windows
    // but the boxes asking (StartupInputBlock). Called once by the entry
    // point; throws std::runtime_error when the window or OpenGL view cannot
    // be made.
    static void Lunch();
    // Lunch's first part, at the current layout metrics: the main window with
    // its title bar, menu, toolbar and bottom panel, without the OpenGL view
    // (tests use it alone, after SetDpiForTesting).
    static void CreateWindowAndInterface();
    // The named parts of the main window (null before it exists).
    static QWidget* GetTitleBar();
    static QWidget* GetToolbar();
    static QWidget* GetBottomPanel();
    // The white rounded box behind the panel's text box, in the main window's
    // pixels; the window takes the rectangle (null clears the box).
    static void SetTextWhiteBox(std::unique_ptr<QRect> rect);
    static const QRect* GetTextWhiteBox() { return textWhiteBox_.get(); }
    // The main window: the owner of message boxes and dialogs; null until
    // Lunch has created it.
    static QWidget* GetHwnd() { return hwnd_; }
    // The editor view's OpenGL context, which the output windows share with;
    // null until Lunch has created it.
    static OpenGlContext* GetOpenGlContext() { return openGlContext_; }
    // Makes the editor's context current with its viewport, blending and
    // line smoothing.
    static void ActivateOpenGl();
    // The user declined the sample offer (read at start).
    static bool GetNoSampleAsk() { return isNoSampleAsk_; }
    // The Shift-key hint is not to be shown again.
    static bool GetNoShiftHint() { return isNoShiftHint_; }
    // In memory only.
    static void SetNoSHiftHint(bool isNoShiftHint) { isNoShiftHint_ = isNoShiftHint; }
    // Reads the two stored settings into the flags above.
    static void ReadStoredSettings();
    // The close button and the system's close request: with unsaved changes
    // asks "Warning - Unsaved changes" first; Yes, or a clean book, ends the
    // main loop (exit code 0), No keeps the program running.
    static void OnCloseButtonClicked();
    // Ends the main loop after its current pass with this exit code.
    static void PostQuitMessage(int exitCode);
    static bool IsQuitPosted() { return isQuitPosted_; }
    // Takes a posted quit back (tests).
    static void ResetQuitMessage()
    {
        isQuitPosted_ = false;
        quitCode_ = 0;
    }
    static int GetQuitCode() { return quitCode_; }
    // Frees the editor's objects while its context is current, then the
    // context and the main window (at the end of the program).
    static void Destroy();
    // ---- The floating drag button (PrimaryWindowDragButton.cpp) ----
    // Makes the floating drag button (hidden) and sets the palette's drag
    // hooks; called once after the bottom panel exists.
    static void createDragAndDropElementButton();
    static void destroyDragAndDropElementButton();
    // Shows the floating drag button under the cursor carrying the shape and
    // its picture.
    static void ShowDragAndDropElementButton(Element* element, const QImage& image);
    // Hides it and clears the drag-started flag of every palette tile.
    static void HideDragAndDropElementButton();
    // Moves the floating drag button (while a palette tile is dragged) so
    // that its centre is on the mouse cursor; nothing without one.
    static void MoveDragAndDropElementButton();
    // The shape the floating drag button carries (null without one).
    static Element* GetDragAndDropElement();
    // A left-button release at that point of the screen reaches the editor
    // view when the point is over it.
    static void LeftMouseUpIfOnOpenGlWindow(QPoint released);
    static ButtonInfo* GetDragAndDropElementButton() { return dragAndDropElementButton_; }

private:
    static QWidget* hwnd_;
    static ButtonInfo* dragAndDropElementButton_;
    static bool isQuitPosted_;
    static int quitCode_;
    static OpenGlContext* openGlContext_;
    static bool isNoSampleAsk_;
    static bool isNoShiftHint_;

    static double dpi_;
    static double dpiWidget_;
    static double pixelScale_;
    static bool useSmallFontForForms_;
    static float fontSize_;
    static float fontSizeLabel_;
    static float fontSizeWidget_;
    static int interfaceFontSize_;
    static int titlebarHeight_;
    static int toolbarHeight_;
    static int renderVerticalMargin_;
    static double widgetHeight_;
    static std::unique_ptr<QRect> textWhiteBox_;
    static int workAreaLeft_;
    static int workAreaTop_;
    static int width_;
    static int height_;
    static int renderHeight_;
};
