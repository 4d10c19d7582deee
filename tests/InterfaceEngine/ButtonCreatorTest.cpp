// Owner-drawn buttons: the look of each state, radio groups, check boxes,
// press buttons, keys, icon and caption placement, and the group table.
// Events are sent to the real button windows as the mouse and keyboard give them.
#include <gtest/gtest.h>

#include <QtGui/QBrush>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>

#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/ButtonWindow.h"

namespace
{
// Drives ButtonCreator through real QWidget windows: a test builds a button, sends it Qt events or
// sets its state fields, then checks the fields, the click count or a grabbed picture.
// QApplication::sendEvent returns only after the widget has handled the event, so results can be
// checked on the next line without running an event loop. The click handler reports through two
// file-level variables, which the fixture clears before each test. The group table is not held by
// the fixture either, so SetUp calls Initialize before a button is made.
int clicks = 0;
ButtonInfo* lastClicked = nullptr;
// The count shows whether the handler ran, and the pointer shows which of several buttons ran it
// last. The pointer is only compared, not dereferenced.
void countClick(ButtonInfo* button)
{
    ++clicks;
    lastClicked = button;
}

// Background, hover and selected brush, in the order make() passes them. The colours differ, so
// one sampled pixel tells which state was painted. They are passed by address and live at file
// scope, longer than the buttons.
QBrush redBrush(QColor(200, 0, 0));
QBrush greenBrush(QColor(0, 200, 0));
QBrush blueBrush(QColor(0, 0, 200));

// The position is in the button's own coordinates and may lie outside it: x = 200 on a button 60
// wide stands for a drag off it. The held buttons are those after the event, so a press passes
// LeftButton and a release NoButton.
void sendMouse(ButtonInfo* button, QEvent::Type type, QPointF position, Qt::MouseButtons held)
{
    QMouseEvent event(type, position, button->Hwnd->mapToGlobal(position), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(button->Hwnd, &event);
}

// No mouse button is held, so this is a hover and not a drag. The point (5, 5) lies inside the 60
// x 60 buttons it is used on.
void moveOver(ButtonInfo* button)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(5, 5), button->Hwnd->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button->Hwnd, &event);
}

// Both events land in the centre, (30, 30) for a 60 x 60 button, because a release outside the
// button does not count as a click.
void click(ButtonInfo* button)
{
    const QPointF centre(button->Width / 2.0, button->Height / 2.0);
    sendMouse(button, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, centre, Qt::NoButton);
}

// Kept apart from typeKey so that a test can deliver a release whose press the button did not get.
void releaseKey(ButtonInfo* button, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(button->Hwnd, &event);
}

// A key pressed and released on the button, as typing gives it.
void typeKey(ButtonInfo* button, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(button->Hwnd, &press);
    releaseKey(button, key);
}

// grab() paints the widget even while it is not shown, so the parent can stay hidden. The fixed
// format matters where whole pictures are compared, since QImage's equality also compares formats.
QImage picture(ButtonInfo* button)
{
    return button->Hwnd->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class ButtonCreatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clicks = 0;
        lastClicked = nullptr;
        ButtonCreator::Initialize();
        parent_ = std::make_unique<QWidget>();
        parent_->resize(400, 300);
    }
    // Destroying the parent deletes the button windows that are its children, so tests do not
    // delete the buttons they make.
    void TearDown() override { parent_.reset(); }

    // A 60 x 60 button with the three test brushes.
    ButtonInfo* make(int group, bool selectable, bool checkBox = false, bool pressButton = false,
                     QBrush* hover = &greenBrush, const std::string& text = "")
    {
        // Every button sits at (0, 0) and overlaps the others. That does no harm, because events
        // are sent straight to one window and not found by position. A null hover brush gives a
        // button without a hover look.
        return ButtonCreator::CreateButton(parent_.get(), 0, 0, 60, 60, countClick, group, selectable, &redBrush,
                                           hover, &blueBrush, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, text,
                                           0, 0, true, Qt::white, pressButton, nullptr, "", false, checkBox, true,
                                           false);
    }

    std::unique_ptr<QWidget> parent_;
};

// Covers the four combinations of the two flags. With both set the expected colour is the selected
// blue, not the hover green.
TEST_F(ButtonCreatorTest, EachStateIsPaintedWithItsBrushAndSelectedWinsOverHovered)
{
    struct Case
    {
        bool hovered;
        bool selected;
        QColor expected;
    };
    const Case cases[] = {
        {false, false, redBrush.color()},
        {true, false, greenBrush.color()},
        {false, true, blueBrush.color()},
        {true, true, blueBrush.color()},
    };
    ButtonInfo* button = make(30, false);
    for (const Case& c : cases)
    {
        // The flags are written directly, without mouse events, so only the painting is under
        // test. The next grab paints from them at once.
        button->IsHovered = c.hovered;
        button->IsSelected = c.selected;
        EXPECT_EQ(picture(button).pixelColor(30, 30), c.expected) << c.hovered << c.selected;
    }
}

TEST_F(ButtonCreatorTest, PictureWinsOverTheBrushOfTheSameState)
{
    // The picture is 8 x 8 but the sampled pixel is (30, 30), so one drawn at its own size in the
    // top left corner would fail. The red background brush stays set and must not show.
    QImage yellow(8, 8, QImage::Format_ARGB32);
    yellow.fill(QColor(250, 250, 0));
    ButtonInfo* button = make(30, false);
    button->BackgroundImage = &yellow;
    EXPECT_EQ(picture(button).pixelColor(30, 30), QColor(250, 250, 0));
}

TEST_F(ButtonCreatorTest, NullBackgroundBrushBecomesTheDefaultBrush)
{
    // All the brushes and the handler are null here. The checks also cover the link from the
    // window back to its record, which GetButtonInfo must find.
    ButtonInfo* button = ButtonCreator::CreateButton(parent_.get(), 0, 0, 10, 10, nullptr, 0, false, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, "", 0,
                                                     0, false, Qt::white, false, nullptr, "", false, false, false,
                                                     false);
    EXPECT_NE(button->BackgroundBrush, nullptr);
    EXPECT_EQ(button->ParentHwnd, parent_.get());
    EXPECT_EQ(ButtonCreator::GetButtonInfo(button->Hwnd), button);
}

TEST_F(ButtonCreatorTest, ButtonWithoutHoverLookNeverShowsHover)
{
    // The two buttons differ only in the hover brush and get the same mouse move, so the brush
    // alone decides whether IsHovered is set.
    ButtonInfo* plain = make(30, false, false, false, nullptr);
    ButtonInfo* hovering = make(30, false);
    moveOver(plain);
    moveOver(hovering);
    EXPECT_FALSE(plain->IsHovered);
    EXPECT_TRUE(hovering->IsHovered);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(hovering->Hwnd, &leave);
    EXPECT_FALSE(hovering->IsHovered);
}

TEST_F(ButtonCreatorTest, SelectableButtonsActAsRadioGroupAndReclickCallsAgain)
{
    ButtonInfo* first = make(5, true);
    ButtonInfo* second = make(5, true);
    ButtonInfo* otherGroup = make(6, true);
    // Set directly in group 6, so that the clicks in group 5 can be seen to leave it alone.
    otherGroup->IsSelected = true;
    click(first);
    EXPECT_TRUE(first->IsSelected);
    click(second);
    EXPECT_FALSE(first->IsSelected);
    EXPECT_TRUE(second->IsSelected);
    // A second click on the selected button does not clear it, unlike a check box, but still calls
    // the handler. That makes three calls: first, second, second.
    click(second);
    EXPECT_TRUE(second->IsSelected);
    EXPECT_TRUE(otherGroup->IsSelected);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(lastClicked, second);
}

TEST_F(ButtonCreatorTest, SelectButtonDoesNotCallTheHandler)
{
    ButtonInfo* first = make(5, true);
    ButtonInfo* second = make(5, true);
    // Selecting from code clears the rest of the group just as a click does, so the second call
    // must deselect the first button.
    ButtonCreator::SelectButton(first);
    ButtonCreator::SelectButton(second);
    EXPECT_FALSE(first->IsSelected);
    EXPECT_TRUE(second->IsSelected);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonCreatorTest, CheckBoxTogglesOnEachClick)
{
    // Not selectable but a check box: each click flips IsSelected, true and then false, and each
    // one calls the handler.
    ButtonInfo* box = make(9, false, true);
    click(box);
    EXPECT_TRUE(box->IsSelected);
    click(box);
    EXPECT_FALSE(box->IsSelected);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonCreatorTest, PlainButtonKeepsItsStateOnClick)
{
    // Neither selectable, check box nor press button, so the click reaches the handler but leaves
    // IsSelected false.
    ButtonInfo* button = make(4, false);
    click(button);
    EXPECT_FALSE(button->IsSelected);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonCreatorTest, PressButtonIsSelectedOnlyWhileHeldAndDraggingOffCancels)
{
    ButtonInfo* button = make(4, false, false, true);
    sendMouse(button, QEvent::MouseButtonPress, QPointF(30, 30), Qt::LeftButton);
    EXPECT_TRUE(button->IsSelected);
    // x = 200 is past the right edge of the 60 wide button. The selected look goes as soon as the
    // mouse leaves, before the release, and the release out there calls no handler.
    sendMouse(button, QEvent::MouseMove, QPointF(200, 30), Qt::LeftButton);
    EXPECT_FALSE(button->IsSelected);
    sendMouse(button, QEvent::MouseButtonRelease, QPointF(200, 30), Qt::NoButton);
    EXPECT_EQ(clicks, 0);

    // An ordinary click after the cancelled one must work and count once, so the cancelled press
    // may leave nothing behind.
    click(button);
    EXPECT_FALSE(button->IsSelected);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonCreatorTest, EnterOrSpaceClicksOnlyAHoveredButton)
{
    ButtonInfo* button = make(0, true);
    // Not hovered yet, so even a full press and release does nothing. Once hovered, Return and
    // Space count one each and A counts none, which gives 2.
    typeKey(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    button->IsHovered = true;
    typeKey(button, Qt::Key_Return);
    typeKey(button, Qt::Key_Space);
    typeKey(button, Qt::Key_A);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(button->IsSelected); // a key click changes no state
}

// The release of a key whose press went elsewhere (a box that closed on the
// press gave the focus back to the button) is no click.
TEST_F(ButtonCreatorTest, AClickKeyClicksOnlyWhenItsPressCameToTheButtonToo)
{
    ButtonInfo* button = make(0, true);
    // Hovered from the start, so the missing press is the only thing that can stop these clicks.
    button->IsHovered = true;
    releaseKey(button, Qt::Key_Return);
    releaseKey(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 0);
    // Pressed, then the focus went away and came back before the release.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(button->Hwnd, &press);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(button->Hwnd, &out);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(button->Hwnd, &in);
    releaseKey(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    // Key_Enter is the keypad key, distinct from Key_Return. This click counts without setting
    // IsHovered again, so it was the lost focus and not a lost hover that made the release above
    // no click.
    typeKey(button, Qt::Key_Enter);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonCreatorTest, SimpleButtonTakesTheHoveredLookWithTheFocus)
{
    ButtonInfo* button = ButtonCreator::CreateSimpleButton(parent_.get(), 0, 0, 100, countClick, "OK", false);
    EXPECT_TRUE(button->IsSimpleButton);
    EXPECT_EQ(button->Group, 0);
    // The test does not set IsHovered itself: gaining the focus does, and that is what lets Return
    // click the button. Losing the focus takes the hover away again.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(button->Hwnd, &in);
    EXPECT_TRUE(button->IsHovered);
    typeKey(button, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(button->Hwnd, &out);
    EXPECT_FALSE(button->IsHovered);
}

TEST_F(ButtonCreatorTest, DefaultIconBoxLeavesTenPixelMargins)
{
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(QColor(0, 250, 250));
    ButtonInfo* button = make(30, false);
    button->IconImage = &icon;
    button->ExactBackground = true;
    int left, top, width, height;
    ButtonCreator::GetIconBox(*button, left, top, width, height);
    // 60 less a margin of 10 on both sides leaves 40. The box therefore covers pixels 10 to 49,
    // and the 4 x 4 icon is stretched over it: 9 and 50 are still background.
    EXPECT_EQ(QRect(left, top, width, height), QRect(10, 10, 40, 40));
    const QImage shown = picture(button);
    EXPECT_EQ(shown.pixelColor(9, 9), redBrush.color());
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(0, 250, 250));
    EXPECT_EQ(shown.pixelColor(49, 49), QColor(0, 250, 250));
    EXPECT_EQ(shown.pixelColor(50, 50), redBrush.color());
}

// Rows of the picture that hold caption pixels (anything not the background).
std::pair<int, int> textRows(const QImage& image)
{
    // -1 means no caption pixel was found, which the caller's ASSERT_GE catches. One differing
    // pixel is enough for a row, so the scan then moves on to the next row.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != redBrush.color())
            {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST_F(ButtonCreatorTest, OneLineCaptionIsCentredVerticallyAndLineFeedsDrawFromTheTop)
{
    QFont font;
    font.setPixelSize(14);
    ButtonInfo* single = ButtonCreator::CreateButton(parent_.get(), 0, 0, 200, 120, nullptr, 0, false, &redBrush,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0,
                                                     "Ab", 0, 0, true, Qt::white, false, &font, "", false, false,
                                                     false, false);
    ButtonInfo* multi = ButtonCreator::CreateButton(parent_.get(), 0, 0, 200, 120, nullptr, 0, false, &redBrush,
                                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0,
                                                    "Ab\nCd", 0, 0, true, Qt::white, false, &font, "", false, false,
                                                    false, false);
    const auto [singleTop, singleBottom] = textRows(picture(single));
    const auto [multiTop, multiBottom] = textRows(picture(multi));
    ASSERT_GE(singleTop, 0);
    ASSERT_GE(multiTop, 0);
    // Half of the height of 120 is 60. The slack of 6 is needed because the ink of the letters is
    // not centred exactly within the line.
    EXPECT_NEAR((singleTop + singleBottom) / 2.0, 60, 6);
    EXPECT_LT(multiTop, 8);
    EXPECT_GT(multiBottom - multiTop, 20); // two lines
}

TEST_F(ButtonCreatorTest, DoubleAmpersandShowsOneAmpersand)
{
    QFont font;
    font.setPixelSize(20);
    // Hides the fixture's make() inside this test, which needs a wider button with its own font
    // and no hover brush.
    auto make = [&](const std::string& text) {
        return ButtonCreator::CreateButton(parent_.get(), 0, 0, 200, 40, nullptr, 0, false, &redBrush, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, text, 0, 0,
                                           false, Qt::white, false, &font, "", false, false, false, false);
    };
    QImage expected(200, 40, QImage::Format_RGB32);
    expected.fill(redBrush.color());
    {
        // The inner block ends the painter before the image is compared. Font, pen, render hints
        // and alignment must match the button's own drawing, because the comparison covers every
        // pixel. Without the mnemonic flag drawText shows a single ampersand as it stands.
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 200, 40), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, "A & B");
    }
    EXPECT_EQ(picture(make("A && B")), expected);
}

TEST_F(ButtonCreatorTest, LargeGroupNumberCreatesTheMissingGroupsEmpty)
{
    // Other tests use groups up to 30, so the exact count below relies on Initialize starting the
    // table afresh. Group numbers are indexes: group 2 needs 3 entries and group 25 needs 26.
    ButtonCreator::Initialize();
    make(2, false);
    ASSERT_EQ(ButtonCreator::GetNumberOfGroups(), 3);
    make(25, false);
    EXPECT_EQ(ButtonCreator::GetNumberOfGroups(), 26);
    for (int group = 3; group < 25; ++group)
        EXPECT_TRUE(ButtonCreator::GetGroup(group).empty()) << group;
    EXPECT_EQ(ButtonCreator::GetGroup(25).size(), 1u);
}

TEST_F(ButtonCreatorTest, DestroyedButtonLeavesItsGroup)
{
    ButtonInfo* kept = make(12, true);
    ButtonInfo* gone = make(12, true);
    // Deletes the window alone, and its record must leave the group with it. The size is asserted
    // because the next line reads element 0.
    delete gone->Hwnd;
    ASSERT_EQ(ButtonCreator::GetGroup(12).size(), 1u);
    EXPECT_EQ(ButtonCreator::GetGroup(12)[0], kept);
    ButtonCreator::SelectButton(kept); // walks the group: no freed record in it
    EXPECT_TRUE(kept->IsSelected);
}

TEST_F(ButtonCreatorTest, TooltipAndPopupWindow)
{
    ButtonInfo* popup = ButtonCreator::CreateButton(parent_.get(), 300, 200, 50, 20, nullptr, 2, false, nullptr,
                                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0,
                                                    "", 0, 0, false, Qt::white, false, nullptr, "Open a file", true,
                                                    false, false, true);
    // The last flag makes the button a window of its own that stays hidden until shown. It keeps
    // the parent widget as owner, so it is still deleted with it.
    EXPECT_TRUE(popup->Hwnd->isWindow());
    EXPECT_FALSE(popup->Hwnd->isVisible());
    EXPECT_EQ(popup->Hwnd->geometry(), QRect(300, 200, 50, 20));
    EXPECT_EQ(popup->Hwnd->toolTip(), QString("Open a file"));
    EXPECT_EQ(popup->Hwnd->parentWidget(), parent_.get());
}
} // namespace

namespace
{
TEST_F(ButtonCreatorTest, DragAndDropTileStartsTheDragOnceItMovesAndEndsItOnRelease)
{
    int started = 0, ended = 0;
    bool dragging = false;
    QPoint released;
    // The hooks are shared by all buttons and capture this test's locals by reference, so they
    // must be cleared before the test returns. The dragging flag is what tells the tile that a
    // drag is already running.
    ButtonCreator::StartDragAndDrop = [&](ButtonInfo*) {
        ++started;
        dragging = true;
    };
    ButtonCreator::EndDragAndDrop = [&](ButtonInfo*, QPoint at) {
        ++ended;
        dragging = false;
        released = at;
    };
    ButtonCreator::IsDraggingElementButton = [&] { return dragging; };
    ButtonInfo* tile = make(11, true);
    tile->IsDragAndDrop = true;

    sendMouse(tile, QEvent::MouseMove, QPointF(20, 20), Qt::LeftButton); // not pressed on this tile
    EXPECT_EQ(started, 0);
    sendMouse(tile, QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton);
    sendMouse(tile, QEvent::MouseMove, QPointF(25, 25), Qt::LeftButton);
    sendMouse(tile, QEvent::MouseMove, QPointF(300, 25), Qt::LeftButton); // already dragging
    EXPECT_EQ(started, 1);
    sendMouse(tile, QEvent::MouseButtonRelease, QPointF(300, 25), Qt::NoButton);
    EXPECT_EQ(ended, 1);
    // The drop goes where the button came up, wherever the cursor is by now.
    EXPECT_EQ(released, tile->Hwnd->mapToGlobal(QPoint(300, 25)));
    EXPECT_FALSE(tile->IsDragAndDropStarted);
    EXPECT_EQ(clicks, 0); // released away from the tile

    // Left in place, the hooks would let a later test call into locals that no longer exist. The
    // checks above are EXPECT, so a failed one still reaches these lines.
    ButtonCreator::StartDragAndDrop = nullptr;
    ButtonCreator::EndDragAndDrop = nullptr;
    ButtonCreator::IsDraggingElementButton = nullptr;
}
} // namespace

TEST_F(ButtonCreatorTest, AHiddenButtonStaysHiddenWhenItsParentIsShown)
{
    ButtonInfo* hidden = ButtonCreator::CreateSimpleButton(parent_.get(), 10, 10, 100, countClick, "Hidden", true);
    ButtonInfo* shown = ButtonCreator::CreateSimpleButton(parent_.get(), 10, 80, 100, countClick, "Shown", false);
    // Qt shows children along with their parent unless they were hidden explicitly. isVisible()
    // also needs a visible parent, so the parent has to be shown before either button can be
    // judged.
    parent_->show();
    EXPECT_FALSE(hidden->Hwnd->isVisible());
    EXPECT_TRUE(shown->Hwnd->isVisible());
    hidden->Hwnd->show();
    EXPECT_TRUE(hidden->Hwnd->isVisible()) << "the caller shows it when it is needed";
}
