// The page backgrounds dialog with its palette, and the four information
// windows of the Help menu.
#include "tests/InterfaceEngine/DialogTestSupport.h"

#include "BaseEngine/TalvermindColor.h"
#include "InterfaceEngine/Dialogs/AboutWindow.h"
#include "InterfaceEngine/Dialogs/BackgroundsWindow.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Dialogs/CreditsWindow.h"
#include "InterfaceEngine/Dialogs/InformationTexts.h"
#include "InterfaceEngine/Dialogs/LicenseAgreementWindow.h"
#include "InterfaceEngine/Dialogs/SelectColorWindow.h"
#include "InterfaceEngine/Dialogs/ThirdPartyLibrariesWindow.h"
#include "InterfaceEngine/Toolkit/GoodMultiLineTextBox.h"
#include "InterfaceEngine/Toolkit/GoodRadioButton.h"

#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>

using dialogtest::DialogTest;

namespace
{
// Opens real dialogs, drives them with clicks and keys, and compares what the widgets show with
// what the current page and book hold. The background tests follow a colour from the radio buttons
// through the palette window into the swatch, and from there to the page once Ok is pressed. The
// information tests open their windows one after another from a table of cases and check text or
// pixels, modality and the destruction of the window on closing. A Flush after a close comes
// before any check that the window is gone.
class BackgroundsTest : public DialogTest
{
protected:
    // The palette window open over the dialog, or null.
    static SelectColorWindow* OpenPalette()
    {
        // The palette has the dialog as its parent, yet as a window of its own it is still listed
        // among the top-level widgets. Asking for visibility skips a palette that is closed but
        // not yet destroyed.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->objectName() == "SelectColorWindow")
                return dialoglookup::FromHwnd<SelectColorWindow>(widget);
        return nullptr;
    }

    // A null colour, meaning that the page has none, equals nothing. Alpha is left out of the
    // comparison, so a colour differing just in A counts as the same.
    static bool SameColor(const TalvermindColor* a, const TalvermindColor& b)
    {
        return a && a->R == b.R && a->G == b.G && a->B == b.B;
    }
};
} // namespace

// Checks the palette by sampled entries and the button grid by its arithmetic, without opening a
// window. The positions in the list matter, since other tests pick colours by index.
TEST(SelectColorLayoutTest, NinetyOneColoursInRowsOfTwelveOrThirteen)
{
    const auto colors = SelectColorWindow::PaletteColors();
    ASSERT_EQ(colors.size(), 91u);
    // Exact comparison works for 1.0 and 0.0; the fractions below use the form that tolerates the
    // last bits of rounding.
    EXPECT_EQ(colors[0]->Brightness, 1.0);
    EXPECT_EQ(colors[1]->Brightness, 0.0);
    EXPECT_DOUBLE_EQ(colors[5]->Brightness, 0.96);
    EXPECT_DOUBLE_EQ(colors[6]->Hue, 0.0);
    EXPECT_DOUBLE_EQ(colors[6]->Saturation, 0.24);
    EXPECT_DOUBLE_EQ(colors[6]->Brightness, 0.24);
    EXPECT_DOUBLE_EQ(colors[18]->Hue, 0.34);
    EXPECT_DOUBLE_EQ(colors[89]->Hue, 0.8);
    EXPECT_DOUBLE_EQ(colors[89]->Saturation, 1.0);
    EXPECT_DOUBLE_EQ(colors[90]->Saturation, 0.0);
    EXPECT_DOUBLE_EQ(colors[90]->Brightness, 0.29);
    for (const auto& color : colors)
        EXPECT_EQ(color->A, 255);

    // 91 buttons in rows of 12 fill 7 rows and leave 7 for an eighth; in rows of 13 they fill
    // exactly 7 rows, so the last row holds 13. These are the rows and lastInRow values of the two
    // cases.
    const struct
    {
        int w, perRow, rows, lastInRow;
    } layouts[] = {{54, 12, 8, 7}, {48, 13, 7, 13}};
    for (const auto& layout : layouts)
    {
        const std::vector<QPoint> positions = SelectColorWindow::ButtonPositions(layout.w, 91);
        EXPECT_EQ(positions[0], QPoint(20, 40));
        // Buttons stand 6 pixels apart, so the step is the width plus 6. With width 54 the twelfth
        // button is at x = 20 + 11 * 60 = 680, and the thirteenth goes back to x = 20 at y = 100.
        EXPECT_EQ(positions[layout.perRow - 1].x(), 20 + (layout.perRow - 1) * (layout.w + 6));
        EXPECT_EQ(positions[layout.perRow], QPoint(20, 40 + layout.w + 6));
        // With width 54 the last button lies at y = 40 + 7 * 60 = 460 and x = 20 + 6 * 60 = 380;
        // with width 48 at y = 40 + 6 * 54 = 364 and x = 20 + 12 * 54 = 668.
        EXPECT_EQ(positions.back().y(), 40 + (layout.rows - 1) * (layout.w + 6));
        EXPECT_EQ(positions.back().x(), 20 + (layout.lastInRow - 1) * (layout.w + 6));
    }
}

TEST_F(BackgroundsTest, APageWithoutColoursOpensOnDefaultsAndOkStoresTheShownDefaultColour)
{
    Page* page = CurrentPage();
    // The book starts unmodified, so the dirty flag found at the end must come from the dialog.
    CurrentBook()->SetIsDirty(false, true);
    auto* dialog = new BackgroundsWindow();
    dialog->Show();
    EXPECT_EQ(dialog->GetHwnd()->windowTitle(), "Page backgrounds");
    EXPECT_TRUE(dialog->GetEditorAnd2dDefaultRadioButton()->GetIsSelected());
    EXPECT_TRUE(dialog->GetThreedDefaultRadioButton()->GetIsSelected());
    EXPECT_FALSE(dialog->GetEditorAnd2dColorButton()->Hwnd->isVisible());
    EXPECT_FALSE(dialog->GetThreedColorButton()->Hwnd->isVisible());

    // The two radio pairs are independent: choosing a colour for the editor and 2D reveals that
    // swatch and leaves the 3D one hidden.
    Click(dialog->GetEditorAnd2dColorRadioButton()->GetHwnd());
    EXPECT_TRUE(dialog->GetEditorAnd2dColorButton()->Hwnd->isVisible());
    EXPECT_FALSE(dialog->GetThreedColorButton()->Hwnd->isVisible());
    EXPECT_TRUE(SameColor(dialog->GetEditorAnd2dColorButton()->ColorSelectionColor,
                          *BackgroundsWindow::DefaultEditorAnd2dColor()));
    Click(dialog->GetThreedColorRadioButton()->GetHwnd());
    EXPECT_TRUE(SameColor(dialog->GetThreedColorButton()->ColorSelectionColor, *BackgroundsWindow::DefaultThreedColor()));

    // The palette was never opened here. Choosing the colour radio button is enough for Ok to
    // store the default as an explicit colour, where the page had none before.
    Click(FindButton(dialog, "Ok"));
    EXPECT_TRUE(SameColor(page->GetEditorAnd2dBackgroundColor(), *BackgroundsWindow::DefaultEditorAnd2dColor()));
    EXPECT_TRUE(SameColor(page->GetThreedBackgroundColor(), *BackgroundsWindow::DefaultThreedColor()));
    EXPECT_TRUE(CurrentBook()->GetIsDirty());
}

TEST_F(BackgroundsTest, ThePaletteIsModalToTheDialogAndAColourClickClosesItAndRepaintsTheSwatch)
{
    Page* page = CurrentPage();
    // A stored colour makes the dialog open with the 3D colour radio button selected and its
    // swatch visible, so the swatch can be clicked without choosing the radio button first.
    page->SetThreedBackgroundColor(std::make_unique<TalvermindColor>(0.17, 1.0, 0.96, 255));
    auto* dialog = new BackgroundsWindow();
    dialog->Show();
    EXPECT_TRUE(dialog->GetThreedColorRadioButton()->GetIsSelected());
    ASSERT_TRUE(dialog->GetThreedColorButton()->Hwnd->isVisible());

    Click(dialog->GetThreedColorButton());
    SelectColorWindow* palette = OpenPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetHwnd()->windowTitle(), "Select color");
    EXPECT_EQ(palette->GetHwnd()->parentWidget(), dialog->GetHwnd());
    EXPECT_EQ(palette->GetHwnd()->windowModality(), Qt::WindowModal);
    // Window modality alone is a property of the widget; this asks Qt which window really holds
    // the input now.
    EXPECT_EQ(QGuiApplication::modalWindow(), palette->GetHwnd()->windowHandle());
    ASSERT_EQ(palette->GetColorButtons().size(), 91u);

    // A QPointer turns null when its widget is destroyed, so the dialog's window can still be
    // asked about after Ok, when the dialog object must no longer be used.
    const QPointer<QWidget> dialogWindow(dialog->GetHwnd());

    // The close box of the palette keeps the swatch.
    CloseBox(palette->GetHwnd());
    Flush();
    EXPECT_EQ(OpenPalette(), nullptr);
    EXPECT_TRUE(SameColor(dialog->GetThreedColorButton()->ColorSelectionColor, TalvermindColor(0.17, 1.0, 0.96, 255)));

    Click(dialog->GetThreedColorButton());
    // The first palette is gone after its close box, so the pointer has to be fetched again before
    // its buttons are used.
    palette = OpenPalette();
    ASSERT_NE(palette, nullptr);
    // Copies the image, not the pointer: the old pixels must survive the repaint to be compared
    // with the new ones.
    const QImage before = *dialog->GetThreedColorButton()->IconImage;
    Click(palette->GetColorButtons()[7]);
    Flush();
    EXPECT_EQ(OpenPalette(), nullptr);
    // The colour is copied out because the list returned by PaletteColors lives just until the end
    // of this statement.
    const TalvermindColor chosen = *SelectColorWindow::PaletteColors()[7];
    EXPECT_TRUE(SameColor(dialog->GetThreedColorButton()->ColorSelectionColor, chosen));
    EXPECT_NE(*dialog->GetThreedColorButton()->IconImage, before);

    Click(FindButton(dialog, "Ok"));
    EXPECT_TRUE(SameColor(page->GetThreedBackgroundColor(), chosen));
    // The editor and 2D side stayed on its default, so Ok must leave that colour null and not
    // write the default into the page.
    EXPECT_EQ(page->GetEditorAnd2dBackgroundColor(), nullptr);
    EXPECT_FALSE(IsOpen(dialogWindow));
}

// Picks a colour and then leaves by the close box. The choice has to live in the dialog until Ok,
// so neither page colour is set and the book stays unmodified.
TEST_F(BackgroundsTest, TheCloseBoxLeavesThePageAndTheBookAsTheyWere)
{
    Page* page = CurrentPage();
    CurrentBook()->SetIsDirty(false, true);
    auto* dialog = new BackgroundsWindow();
    dialog->Show();
    Click(dialog->GetEditorAnd2dColorRadioButton()->GetHwnd());
    Click(dialog->GetEditorAnd2dColorButton());
    ASSERT_NE(OpenPalette(), nullptr);
    Click(OpenPalette()->GetColorButtons()[0]);
    Flush();
    CloseBox(dialog->GetHwnd());
    Flush();
    EXPECT_EQ(page->GetEditorAnd2dBackgroundColor(), nullptr);
    EXPECT_EQ(page->GetThreedBackgroundColor(), nullptr);
    EXPECT_FALSE(CurrentBook()->GetIsDirty());
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
}

// ---- Information windows ----

class InformationWindowsTest : public DialogTest
{
};

// Runs the same checks on both text windows. The cases share nothing, since each window is closed
// and its destruction confirmed before the next one opens.
TEST_F(InformationWindowsTest, TheTextsScrollAndSelectButCannotBeEdited)
{
    const struct
    {
        // The opener returns the window as the common base type, which is why the text box comes
        // back through the pointer argument.
        std::function<InterfaceWindow*(GoodMultiLineTextBox**)> open;
        std::string title;
        std::string text;
    } cases[] = {
        {[](GoodMultiLineTextBox** box) {
             auto* window = new LicenseAgreementWindow();
             window->Show();
             *box = window->GetTextBox();
             return window;
         },
         "License agreement", InformationTexts::LicenseAgreementText()},
        {[](GoodMultiLineTextBox** box) {
             auto* window = new ThirdPartyLibrariesWindow();
             window->Show();
             *box = window->GetTextBox();
             return window;
         },
         "Third party libraries", InformationTexts::ThirdPartyLibrariesText()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        GoodMultiLineTextBox* box = nullptr;
        InterfaceWindow* window = c.open(&box);
        const QPointer<QWidget> hwnd(window->GetHwnd());
        EXPECT_EQ(hwnd->windowTitle(), QString::fromStdString(c.title));
        EXPECT_EQ(hwnd->size(), QSize(1200, 600));
        auto* edit = qobject_cast<QPlainTextEdit*>(box->GetHwnd());
        ASSERT_NE(edit, nullptr);
        // Lets pending layout and resize events run, because the scroll range checked below
        // depends on the final size of the box.
        QCoreApplication::processEvents();
        // The box gives its lines back as CR LF, as the text has them.
        EXPECT_EQ(box->GetText(), c.text);
        EXPECT_TRUE(edit->isReadOnly());

        // Typing, deleting and pasting change nothing.
        edit->setFocus();
        QTest::keyClicks(edit, "typed");
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->GetText(), c.text);

        // The text is longer than the box and can be scrolled and selected.
        EXPECT_GT(edit->verticalScrollBar()->maximum(), 0);
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        EXPECT_GT(edit->verticalScrollBar()->value(), 0);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // Lengths are compared and not the strings: selectedText separates paragraphs with U+2029
        // where toPlainText has a line feed, one character each.
        EXPECT_EQ(edit->textCursor().selectedText().size(), edit->toPlainText().size());

        EXPECT_EQ(QGuiApplication::modalWindow(), hwnd->windowHandle());
        CloseBox(hwnd);
        Flush();
        // A null pointer proves that the window was destroyed and not merely hidden.
        EXPECT_TRUE(hwnd.isNull());
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    }
}

TEST_F(InformationWindowsTest, AboutAndCreditsPaintTheirWholePicture)
{
    const struct
    {
        // Images::Image17 and Images::Image18 are read while this table is built, so the images
        // must be loaded before that; the assertion in the loop stops the test if one is null.
        std::function<InterfaceWindow*()> open;
        QImage* picture;
        QRect rect;
        QSize size;
    } cases[] = {
        {[] { auto* w = new AboutWindow(); w->Show(); return static_cast<InterfaceWindow*>(w); }, Images::Image17,
         AboutWindow::PictureRect(), QSize(1000, 470)},
        {[] { auto* w = new CreditsWindow(); w->Show(); return static_cast<InterfaceWindow*>(w); }, Images::Image18,
         CreditsWindow::PictureRect(), QSize(1000, 500)},
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(c.picture, nullptr);
        InterfaceWindow* window = c.open();
        const QPointer<QWidget> hwnd(window->GetHwnd());
        EXPECT_EQ(hwnd->size(), c.size);
        // Equal sizes mean the picture is drawn unscaled, so its pixel (x, y) can be looked up at
        // the rectangle's top left plus (x, y).
        EXPECT_EQ(c.rect.size(), c.picture->size());
        const QImage shown = hwnd->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Sample the picture on a grid: each pixel is the picture's own (on the
        // dialog's background where the picture is see-through at its corners).
        int same = 0, total = 0;
        for (int y = 20; y < c.rect.height() - 20; y += 37)
            for (int x = 20; x < c.rect.width() - 20; x += 41)
            {
                const QRgb expected = c.picture->pixel(x, y);
                const QRgb actual = shown.pixel(c.rect.left() + x, c.rect.top() + y);
                ++total;
                // A difference of 2 per channel is tolerated. A sample that is not fully opaque
                // counts in the total but never as a match.
                if (qAlpha(expected) == 255 && std::abs(qRed(expected) - qRed(actual)) <= 2 &&
                    std::abs(qGreen(expected) - qGreen(actual)) <= 2 && std::abs(qBlue(expected) - qBlue(actual)) <= 2)
                    ++same;
            }
        // More than nine tenths must match, which leaves room for the see-through corners. With
        // 200 samples at least 181 are needed, and an empty grid fails because 0 is not greater
        // than 0.
        EXPECT_GT(same, total * 9 / 10);
        CloseBox(hwnd);
        Flush();
        EXPECT_TRUE(hwnd.isNull());
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    }
}
