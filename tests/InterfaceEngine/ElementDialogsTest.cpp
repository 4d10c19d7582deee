// The element dialogs: stop time, order hint, jump target and element id of
// the first selected element, written only by OK.
#include "tests/InterfaceEngine/DialogTestSupport.h"

#include "InterfaceEngine/Dialogs/AdjustStopTimeWindow.h"
#include "InterfaceEngine/Dialogs/ChangeOrderHintWindow.h"
#include "InterfaceEngine/Dialogs/DialogSupport.h"
#include "InterfaceEngine/Dialogs/JumpElementWindow.h"
#include "InterfaceEngine/Dialogs/ShowElementIdWindow.h"
#include "InterfaceEngine/Toolkit/GoodComboBox.h"
#include "InterfaceEngine/Toolkit/GoodLabel.h"
#include "InterfaceEngine/Toolkit/GoodRadioButton.h"

#include <QtWidgets/QComboBox>

using dialogtest::DialogTest;

namespace
{
// Gives each test one element that is the only selection, in a book whose dirty flag has been
// cleared. The dialogs take no argument, so the selection is how a test tells them which element
// to work on.
class ElementDialogsTest : public DialogTest
{
protected:
    // The flag is cleared last, so that a dirty book seen later comes from the test's own steps
    // and not from adding or selecting the element.
    void SetUp() override
    {
        DialogTest::SetUp();
        element = AddElement("Square");
        SelectOnly({element});
        CurrentBook()->SetIsDirty(false, true);
    }

    // Set anew by SetUp for each test; the fixture itself never deletes it.
    PageElement* element = nullptr;
};

// Asks the Qt widget behind the combo, so the answer is what a user would meet and not a state the
// dialog keeps about itself.
bool isEnabled(GoodComboBox* combo)
{
    return combo->GetHwnd()->isEnabled();
}

// Chooses an entry as the user does (the combo reports the change).
void choose(GoodComboBox* combo, int index)
{
    // Qt reports a change only when the index differs from the current one, so choosing the entry
    // already shown would not reach the dialog.
    combo->GetComboBox()->setCurrentIndex(index);
    // Lets queued events run, so that the checks after this call see the dialog's reaction.
    QCoreApplication::processEvents();
}
} // namespace

// The list positions are the values themselves: minutes 0 and seconds 3 are the default of three
// seconds, and choosing positions 2 and 15 stores 2 minutes 15 seconds.
TEST_F(ElementDialogsTest, StopTimeOfANewElementIsTheDefaultAndTheOwnTimeIsEnabledOnlyWhenChosen)
{
    auto* dialog = new AdjustStopTimeWindow();
    dialog->Show();
    EXPECT_EQ(dialog->GetHwnd()->windowTitle(), "Adjust stop time");
    EXPECT_EQ(dialog->GetUseDefaultComboBox()->GetCurSel(), 0);
    EXPECT_EQ(dialog->GetStopMinutesComboBox()->GetCurSel(), 0);
    EXPECT_EQ(dialog->GetStopSecondsComboBox()->GetCurSel(), 3);
    // Numbers below ten are padded with a blank to two places.
    EXPECT_EQ(dialog->GetStopSecondsComboBox()->GetComboBox()->itemText(3), " 3");
    EXPECT_EQ(dialog->GetStopMinutesComboBox()->GetCount(), 60);
    EXPECT_FALSE(isEnabled(dialog->GetStopMinutesComboBox()));
    EXPECT_FALSE(isEnabled(dialog->GetStopSecondsComboBox()));

    // Entry 0 is the default and entry 1 the element's own time; the switch alone must enable both
    // time boxes.
    choose(dialog->GetUseDefaultComboBox(), 1);
    EXPECT_TRUE(isEnabled(dialog->GetStopMinutesComboBox()));
    EXPECT_TRUE(isEnabled(dialog->GetStopSecondsComboBox()));
    choose(dialog->GetStopMinutesComboBox(), 2);
    choose(dialog->GetStopSecondsComboBox(), 15);
    Click(FindButton(dialog, "Ok"));
    EXPECT_FALSE(element->IsUseAnimationDefaultStopTime());
    EXPECT_EQ(element->GetAnimationStopMinutes(), 2);
    EXPECT_EQ(element->GetAnimationStopSeconds(), 15);
    EXPECT_TRUE(CurrentBook()->GetIsDirty());
}

// Going back to the default does not keep the old 1:30 behind the flag: OK overwrites it with 0
// minutes 3 seconds.
TEST_F(ElementDialogsTest, ChoosingTheDefaultAfterAnOwnTimeStoresTheDefaultAndThreeSeconds)
{
    // The first argument says whether the default is used, so this is an own time of 1 minute 30
    // seconds.
    element->SetAnimationStopTime(false, 1, 30);
    auto* dialog = new AdjustStopTimeWindow();
    dialog->Show();
    EXPECT_EQ(dialog->GetUseDefaultComboBox()->GetCurSel(), 1);
    EXPECT_EQ(dialog->GetStopMinutesComboBox()->GetCurSel(), 1);
    EXPECT_EQ(dialog->GetStopSecondsComboBox()->GetCurSel(), 30);
    choose(dialog->GetUseDefaultComboBox(), 0);
    EXPECT_FALSE(isEnabled(dialog->GetStopMinutesComboBox()));
    Click(FindButton(dialog, "Ok"));
    EXPECT_TRUE(element->IsUseAnimationDefaultStopTime());
    EXPECT_EQ(element->GetAnimationStopMinutes(), 0);
    EXPECT_EQ(element->GetAnimationStopSeconds(), 3);
}

// The strength lists count from 0 but the hints from 1, because 0 means no hint. Position 2 under
// sooner thus becomes -3, and position 9 under later becomes 10. The encoding needs neither window
// nor element, hence a plain test without the fixture.
TEST(ChangeOrderHintEncodingTest, HintsAreNegativeForSoonerAndPositiveForLater)
{
    const struct
    {
        bool sooner, later;
        // The rows also fill in the index of the side that is not chosen, to show that it has no
        // influence: 4 and 7 with neither side chosen still give 0.
        int soonerIndex, laterIndex, hint;
    } cases[] = {
        {false, false, 4, 7, 0}, {true, false, 2, 9, -3}, {true, false, 9, 0, -10},
        {false, true, 0, 9, 10}, {false, true, 5, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangeOrderHintWindow::EncodeHint(c.sooner, c.later, c.soonerIndex, c.laterIndex), c.hint);
}

// Checks the encoding in both directions: a stored hint must select the right button and strength
// on opening, and OK must turn the choice back into a hint.
TEST_F(ElementDialogsTest, OrderHintOpensOnTheElementsHintAndStoresTheChosenOne)
{
    element->SetChangeOrderHint(-3);
    auto* dialog = new ChangeOrderHintWindow();
    dialog->Show();
    EXPECT_TRUE(dialog->GetSoonerRadioButton()->GetIsSelected());
    EXPECT_FALSE(dialog->GetNoHintRadioButton()->GetIsSelected());
    // -3 is the third strength, which stands at position 2.
    EXPECT_EQ(dialog->GetSoonerStrengthComboBox()->GetCurSel(), 2);
    EXPECT_TRUE(isEnabled(dialog->GetSoonerStrengthComboBox()));
    EXPECT_FALSE(isEnabled(dialog->GetLaterStrengthComboBox()));

    Click(dialog->GetLaterRadioButton()->GetHwnd());
    EXPECT_TRUE(dialog->GetLaterRadioButton()->GetIsSelected());
    EXPECT_TRUE(isEnabled(dialog->GetLaterStrengthComboBox()));
    EXPECT_FALSE(isEnabled(dialog->GetSoonerStrengthComboBox()));
    choose(dialog->GetLaterStrengthComboBox(), 9);
    Click(FindButton(dialog, "Ok"));
    EXPECT_EQ(element->GetChangeOrderHint(), 10);

    // A new window has to find its state in the element alone, so this proves that the 10 was
    // stored and is read back as position 9.
    auto* again = new ChangeOrderHintWindow();
    again->Show();
    EXPECT_TRUE(again->GetLaterRadioButton()->GetIsSelected());
    EXPECT_EQ(again->GetLaterStrengthComboBox()->GetCurSel(), 9);
    Click(again->GetNoHintRadioButton()->GetHwnd());
    Click(FindButton(again, "Ok"));
    EXPECT_EQ(element->GetChangeOrderHint(), 0);
}

// An element is not offered as its own target, so the list is empty here. OK still marks the book
// dirty, although the target was null before as well.
TEST_F(ElementDialogsTest, OnAPageWithOneElementJumpingIsNotOfferedAndOkStoresNoTarget)
{
    auto* dialog = new JumpElementWindow();
    dialog->Show();
    EXPECT_FALSE(dialog->GetJumpsToRadioButton()->GetHwnd()->isEnabled());
    EXPECT_TRUE(dialog->GetNotJumpRadioButton()->GetIsSelected());
    EXPECT_EQ(dialog->GetJumpsToElementComboBox()->GetCount(), 0);
    Click(FindButton(dialog, "Ok"));
    EXPECT_EQ(element->GetJumpElement(), nullptr);
    EXPECT_TRUE(CurrentBook()->GetIsDirty());
}

// The dialog's list of elements and the combo's entries run in the same order, so a combo position
// picks the element: 1 is the third element, 0 the second.
TEST_F(ElementDialogsTest, JumpTargetsAreThePagesOtherElementsAndTheChosenOneIsStored)
{
    PageElement* second = AddElement("Square", "Second", 200.0);
    PageElement* third = AddElement("Square", "Third", 400.0);
    second->SetElementId(7);
    third->SetElementId(9);
    // Set before the dialog is made, so that it has a target to open on.
    element->SetJumpElement(third);
    auto* dialog = new JumpElementWindow();
    dialog->Show();
    EXPECT_EQ(dialog->GetJumpElements(), (std::vector<PageElement*>{second, third}));
    EXPECT_EQ(dialog->GetJumpsToElementComboBox()->GetComboBox()->itemText(0), " 7|Second");
    EXPECT_TRUE(dialog->GetJumpsToRadioButton()->GetIsSelected());
    EXPECT_EQ(dialog->GetJumpsToElementComboBox()->GetCurSel(), 1);
    EXPECT_TRUE(isEnabled(dialog->GetJumpsToElementComboBox()));

    choose(dialog->GetJumpsToElementComboBox(), 0);
    Click(FindButton(dialog, "Ok"));
    EXPECT_EQ(element->GetJumpElement(), second);

    // Now a target is stored, so the null at the end shows that OK removes it and does not merely
    // leave it alone.
    auto* again = new JumpElementWindow();
    again->Show();
    Click(again->GetNotJumpRadioButton()->GetHwnd());
    EXPECT_FALSE(isEnabled(again->GetJumpsToElementComboBox()));
    Click(FindButton(again, "Ok"));
    EXPECT_EQ(element->GetJumpElement(), nullptr);
}

// The limit counts UTF-16 units, not bytes or characters, and the dots appear only when something
// was cut off.
TEST_F(ElementDialogsTest, CandidateTextsAreCutAtTwentyUnitsWithoutSplittingACharacter)
{
    const std::string clef = "\xF0\x9D\x84\x9E"; // two UTF-16 units
    // Eighteen letters and the clef make exactly 20 units and stay whole; one more letter makes 21
    // and brings the dots. After nineteen letters the clef would take units 20 and 21, so only the
    // letters remain.
    const struct
    {
        std::string text;
        std::string shown;
    } cases[] = {
        {"", " 0|"},
        {std::string(20, 'a'), " 0|" + std::string(20, 'a')},
        {std::string(21, 'a'), " 0|" + std::string(20, 'a') + "..."},
        {std::string(25, 'b'), " 0|" + std::string(20, 'b') + "..."},
        // The pair would straddle units 20 and 21: it is left out whole.
        {std::string(19, 'c') + clef + "d", " 0|" + std::string(19, 'c') + "..."},
        {std::string(18, 'c') + clef + "d", " 0|" + std::string(18, 'c') + clef + "..."},
        {std::string(18, 'c') + clef, " 0|" + std::string(18, 'c') + clef},
        {"\xC3\xA9t\xC3\xA9", " 0|\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases)
    {
        // The element never gets an id in this test, which is why each expected text begins with a
        // padded 0.
        element->SetText(c.text);
        EXPECT_EQ(JumpElementWindow::CandidateText(*element), c.shown) << c.text;
    }
}

// An element without an id shows as 0. The id changes only after the first window is closed, so
// the 42 must have been read by the second.
TEST_F(ElementDialogsTest, TheIdWindowShowsTheIdOrZero)
{
    auto* dialog = new ShowElementIdWindow();
    dialog->Show();
    EXPECT_EQ(dialog->GetLabel()->GetText(), "Element ID: 0");
    CloseBox(dialog->GetHwnd());
    element->SetElementId(42);
    auto* again = new ShowElementIdWindow();
    again->Show();
    EXPECT_EQ(again->GetLabel()->GetText(), "Element ID: 42");
}

// Leaving by the close box must drop a changed choice, while OK writes and marks the book dirty
// even when nothing was changed.
TEST_F(ElementDialogsTest, TheCloseBoxChangesNothingAndOkWithoutChangeMarksTheBook)
{
    element->SetAnimationStopTime(false, 1, 30);
    element->SetChangeOrderHint(4);
    // The flag is cleared again after the setters above, so that it speaks for the dialogs alone.
    CurrentBook()->SetIsDirty(false, true);

    auto* stop = new AdjustStopTimeWindow();
    stop->Show();
    choose(stop->GetUseDefaultComboBox(), 0);
    CloseBox(stop->GetHwnd());
    auto* hint = new ChangeOrderHintWindow();
    hint->Show();
    Click(hint->GetNoHintRadioButton()->GetHwnd());
    CloseBox(hint->GetHwnd());
    auto* jump = new JumpElementWindow();
    jump->Show();
    CloseBox(jump->GetHwnd());
    Flush();
    EXPECT_FALSE(element->IsUseAnimationDefaultStopTime());
    EXPECT_EQ(element->GetChangeOrderHint(), 4);
    EXPECT_FALSE(CurrentBook()->GetIsDirty());
    // A modal window left behind would keep input from the rest of the program, so all three must
    // be gone.
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);

    auto* unchanged = new ChangeOrderHintWindow();
    unchanged->Show();
    Click(FindButton(unchanged, "Ok"));
    EXPECT_EQ(element->GetChangeOrderHint(), 4);
    EXPECT_TRUE(CurrentBook()->GetIsDirty());
}
