// The General panel: alignment and text format, the text box, the label
// position and arrow of a connection, the element's picture and the four
// element dialogs.
#include "InterfaceEngine/Panel/TheWidget.h"

#include "BaseEngine/Page.h"
#include "BaseEngine/PageElement.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/Brushes.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Toolkit/GoodMultiLineTextBox.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/FileDialog.h"
#include "Platform/UserFile.h"

#include <QtCore/QFile>
#include <QtWidgets/QFileDialog>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// Builds the controls of panel 1 and turns their clicks into calls on InteractionEngine or on the
// single selected element. Pixel sizes come from fractions of the widget height, so the layout
// must be built once that height is known. Format handlers forward a value or the button's toggle
// state straight to the engine. The image handlers work on the element itself: they check the
// selection, show a dialog, look the selection up again, then change the element and refresh the
// panel. The remaining text buttons pass a number to one shared dialog hook.
double wh()
{
    return PrimaryWindow::GetWidgetHeight();
}

// Truncates instead of rounding, so a sum of parts can differ from the part of a sum. At height
// 90, part(0.24) + part(0.04) is 21 + 3 = 24, while part(0.28) is 25. Keep the same split wherever
// positions must line up.
int part(double fraction)
{
    return static_cast<int>(fraction * wh());
}

// The one selected element of the current page, or null.
PageElement* singleSelectedElement()
{
    Page* page = InteractionEngine::GetPage();
    if (!page)
        return nullptr;
    const std::vector<PageElement*>& selected = page->GetSelectedPageElements();
    return selected.size() == 1 ? selected.front() : nullptr;
}

void message(const std::string& text, const std::string& caption)
{
    MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), text, caption, MessageBox::OK);
}

// An empty string means that nothing was chosen. When the ChooseImageFile hook is set it replaces
// the dialog completely, and its result is returned unchanged.
std::string chooseImageFile()
{
    if (TheWidget::ChooseImageFile)
        return TheWidget::ChooseImageFile();
    // The dialog has a Qt parent as well as this unique_ptr. Deleting it here detaches it from the
    // parent, so it is not deleted twice and does not pile up under the main window.
    const std::unique_ptr<QFileDialog> dialog(TheWidget::CreateImageDialog(PrimaryWindow::GetHwnd()));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().front().toStdString();
}
} // namespace

// Returns a dialog that has not been run yet. The caller may delete it early, as chooseImageFile
// does; otherwise a non-null owner deletes it with its other children.
QFileDialog* TheWidget::CreateImageDialog(QWidget* owner)
{
    auto* dialog = new QFileDialog(owner, QStringLiteral("Select image"));
    FileDialog::Prepare(*dialog);
    dialog->setOption(QFileDialog::ReadOnly, true);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Qt reads the patterns in parentheses: the label keeps its own text
    // with the patterns given after it.
    dialog->setNameFilter(QStringLiteral("Image files (*.jpg,*png,*.bmp) (*.jpg *.png *.bmp)"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("File type"));
    return dialog;
}

// Places everything from left to right, each group starting from the edge of the one before. At
// height 120, lm is 9, step is 28 + 4 = 32 and g is 4, so the format buttons start at 9, 41, 73
// and 105. The numbers in the comments below follow the order of creation, so moving a block
// changes them.
void TheWidget::initializeGeneralWidgetPanel()
{
    const int lm = part(0.08);
    const int step = part(0.24) + part(0.04);
    const int g = part(0.04);
    // 0-2: alignment; 3-6: text format.
    addFirstRowButtonToPanel(1, lm, true, 8, "Left", Images::Image78, OnLeftAlignmentButtonClicked, "", false, 12,
                             false);
    addFirstRowButtonToPanel(1, lm + step, true, 8, "Center", Images::Image79, OnCenterAlignmentButtonClicked, "",
                             true, 12, false);
    addFirstRowButtonToPanel(1, lm + 2 * step, true, 8, "Right", Images::Image80, OnRightAlignmentButtonClicked, "",
                             false, 12, false);
    addSecondRowButtonToPanel(1, lm, false, 9, "Bold", Images::Image74, OnBoldButtonClicked, "", false, 16, true);
    addSecondRowButtonToPanel(1, lm + step, false, 9, "Italic", Images::Image75, OnItalicButtonClicked, "", false, 16,
                              true);
    addSecondRowButtonToPanel(1, lm + 2 * step, false, 9, "Underline", Images::Image76, OnUnderlineButtonClicked, "",
                              false, 16, true);
    addSecondRowButtonToPanel(1, lm + 3 * step, false, 9, "Strikethrough", Images::Image77,
                              OnStrikethroughButtonClicked, "", false, 16, true);

    // 7: the text box.
    multiLineLeft_ = lm + 4 * step + part(0.12);
    multiLineRight_ = multiLineLeft_ + part(1.92);
    const int h = part(0.58);
    // Centres the box in the widget strip at the bottom of the window. At height 120, h is 69 and
    // mb is 25, so textTop is 94 above the window's bottom edge.
    const int mb = static_cast<int>((wh() - h) / 2);
    const int textTop = PrimaryWindow::GetHeight() - mb - h;
    // textBoxOwner_ owns the box; goodMultiLineTextBox_ is a plain pointer to the same object and
    // is valid only as long as the owner keeps it.
    textBoxOwner_ = std::make_unique<GoodMultiLineTextBox>();
    goodMultiLineTextBox_ = textBoxOwner_.get();
    goodMultiLineTextBox_->Show(parent_, multiLineLeft_, textTop, multiLineRight_ - multiLineLeft_, h, false, false,
                                false, true, false);
    goodMultiLineTextBox_->SetTextLimit(100);
    // Attached after Show and SetTextLimit, so the setup of the box cannot reach OnTextChanged.
    goodMultiLineTextBox_->TheTextChangedCallBack = TheWidget::OnTextChanged;
    GetWidgetPanelInfo(1)->ChildWindows.push_back(goodMultiLineTextBox_->GetHwnd());

    // 8-10: label position and arrow.
    const int right = multiLineRight_ + 4 * g;
    addSecondRowButtonToPanel(1, right, true, 7, "Label on the beginning of connection", Images::Image78,
                              OnBeginningLabelPositionButtonClicked, "", true, 12, false);
    addSecondRowButtonToPanel(1, right + step, true, 7, "Label on the end of connection", Images::Image80,
                              OnEndLabelPositionButtonClicked, "", false, 12, false);
    showArrowButtonInfo_ = addFirstRowButtonToPanel(1, right, false, 22, "Show Arrow at the end of connection",
                                                    Images::Image87, OnShowArrowButtonClicked, "", false, 0, true);
    // Sets the starting state directly, without going through OnShowArrowButtonClicked, so this
    // line sends nothing to the engine.
    showArrowButtonInfo_->IsSelected = true;

    // 11-16: text buttons in two rows of three columns.
    const int buttonHeight = part(0.24);
    // Centres two rows and one gap within the height of the text box. With h 69, buttonHeight 28
    // and g 4, the offset is (69 - 56 - 4) / 2 = 4, and the second row starts 32 below the first.
    const int gridTop = textTop + (h - 2 * buttonHeight - g) / 2;
    struct TextButton
    {
        int column, row;
        const char* text;
        ButtonClickCallBack callBack;
    };
    const TextButton textButtons[] = {
        {0, 0, "Select image", OnSelectImageButtonClicked},
        {0, 1, "Remove image", OnRemoveImageButtonClicked},
        {1, 0, "Adjust stop time", OnAdjustStopTimeButtonClicked},
        {1, 1, "Change order hint", OnChangeOrderHintButtonClicked},
        {2, 0, "Set as jump element", OnJumpElementButtonClicked},
        {2, 1, "Show element ID", OnShowElementIdButtonClicked},
    };
    for (const TextButton& t : textButtons)
    {
        // Column pitch and width are fixed pixels, unlike the heights: 220 minus 200 leaves 20
        // between columns at any widget height.
        ButtonInfo* button = ButtonCreator::CreateButton(
            parent_, right + t.column * 220, gridTop + t.row * (buttonHeight + g), 200, buttonHeight, t.callBack, 0,
            false, Brushes::Brush2, Brushes::Brush3, nullptr, Images::Image92, Images::Image93, nullptr, nullptr, 0,
            0, 0, 0, t.text, 0, 0, true, Colors::Color1, false, Fonts::Font1Scaled, "", true, false, true, false);
        // The buttons start hidden because they share their place with the connection buttons.
        // Adding them to ChildWindows makes them part of panel 1.
        button->Hwnd->hide();
        GetWidgetPanelInfo(1)->ChildWindows.push_back(button->Hwnd);
    }
}

void OnLeftAlignmentButtonClicked(ButtonInfo*)
{
    InteractionEngine::SetAlignment(PageElementAlignment::LEFT);
}

void OnCenterAlignmentButtonClicked(ButtonInfo*)
{
    InteractionEngine::SetAlignment(PageElementAlignment::CENTER);
}

void OnRightAlignmentButtonClicked(ButtonInfo*)
{
    InteractionEngine::SetAlignment(PageElementAlignment::RIGHT);
}

// Passes on the button's state instead of flipping a value, so IsSelected must already hold the
// new state when this runs. The other toggle handlers depend on the same order.
void OnBoldButtonClicked(ButtonInfo* buttonInfo)
{
    if (buttonInfo)
        InteractionEngine::SetIsBold(buttonInfo->IsSelected);
}

void OnItalicButtonClicked(ButtonInfo* buttonInfo)
{
    if (buttonInfo)
        InteractionEngine::SetIsItalic(buttonInfo->IsSelected);
}

void OnUnderlineButtonClicked(ButtonInfo* buttonInfo)
{
    if (buttonInfo)
        InteractionEngine::SetIsUnderline(buttonInfo->IsSelected);
}

void OnStrikethroughButtonClicked(ButtonInfo* buttonInfo)
{
    if (buttonInfo)
        InteractionEngine::SetIsStrikethrough(buttonInfo->IsSelected);
}

void OnBeginningLabelPositionButtonClicked(ButtonInfo*)
{
    InteractionEngine::SetLabelPosition(LabelPosition::BEGINNING);
}

void OnEndLabelPositionButtonClicked(ButtonInfo*)
{
    InteractionEngine::SetLabelPosition(LabelPosition::END);
}

void OnShowArrowButtonClicked(ButtonInfo* buttonInfo)
{
    if (buttonInfo)
        InteractionEngine::SetShowArrow(buttonInfo->IsSelected);
}

// Reads, checks and decodes the whole file before touching the element, so each failure leaves the
// old image in place. The selection is tested first to avoid opening a dialog that could have no
// effect.
void OnSelectImageButtonClicked(ButtonInfo*)
{
    if (!singleSelectedElement())
        return;
    const std::string fileName = chooseImageFile();
    if (fileName.empty())
        return;
    // Only a regular file is read: a pipe, a socket or a device named in
    // the dialog is refused before anything waits on it.
    const int descriptor = UserFile::OpenForReading(fileName);
    if (descriptor < 0)
    {
        message("Error in reading the image file", "Error");
        return;
    }
    QFile file;
    // With AutoCloseHandle the QFile closes the descriptor once open succeeds, which covers every
    // later return. If open fails the descriptor is still ours and has to be closed by hand.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    {
        ::close(descriptor);
        message("Error in reading the image file", "Error");
        return;
    }
    const qint64 size = file.size();
    if (size < 0)
    {
        message("Error in reading the image file", "Error");
        return;
    }
    // Checked before the buffer is allocated, so the limit also bounds memory use. A file of
    // exactly MaximumImageSize bytes is accepted.
    if (size > PageElement::MaximumImageSize)
    {
        message("File size too big. Maximum 50 KB.", "Error");
        return;
    }
    std::vector<std::uint8_t> bytes;
    try
    {
        bytes.resize(static_cast<std::size_t>(size));
    }
    catch (const std::bad_alloc&)
    {
        message("Low memory on reading the image file", "Error");
        return;
    }
    // A short read counts as an error, for instance when the file shrinks after its size was
    // taken. An empty file skips the read, since its buffer may have no address, and is left to
    // the decoding test.
    if (size > 0 && file.read(reinterpret_cast<char*>(bytes.data()), size) != size)
    {
        message("Error in reading the image file", "Error");
        return;
    }
    bool decodes = false;
    try
    {
        // The decoded picture is used just for this test and dropped; the element is given the
        // original bytes.
        decodes = !PageElement::DecodeImageBytes(bytes).isNull();
    }
    catch (const std::bad_alloc&)
    {
        message("Low memory on reading the image file", "Error");
        return;
    }
    if (!decodes)
    {
        message("Invalid image file.", "Error");
        return;
    }
    // The dialog may have run events: the selection is read again.
    PageElement* element = singleSelectedElement();
    if (!element)
        return;
    element->SetImage(std::move(bytes));
    // The text is set to its own value, so the wording stays as it was. It comes after SetImage
    // and before Render, so drawing sees both changes.
    element->SetText(element->GetText());
    InteractionEngine::Render();
    TheWidget::OnSelectedChanged();
    message("Image applied successfully", "Successful");
}

void OnRemoveImageButtonClicked(ButtonInfo*)
{
    if (!singleSelectedElement())
        return;
    if (MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(),
                                    "Are you sure you want to remove the image for the selected element?", "Warning",
                                    MessageBox::YES_NO) != MessageBox::ID_YES)
        return;
    // The question may have run events too, so the element found before it is not reused.
    PageElement* element = singleSelectedElement();
    if (!element)
        return;
    element->SetImage({});
    element->SetText(element->GetText());
    TheWidget::OnSelectedChanged();
}

namespace
{
// The number tells the hook which dialog to open, from 0 for stop time to 3 for the element ID,
// and must match what the hook expects. With no hook set, the click does nothing.
void openElementDialog(int which)
{
    if (TheWidget::OpenElementDialog)
        TheWidget::OpenElementDialog(which);
}
} // namespace

void OnAdjustStopTimeButtonClicked(ButtonInfo*)
{
    openElementDialog(0);
}

void OnChangeOrderHintButtonClicked(ButtonInfo*)
{
    openElementDialog(1);
}

void OnJumpElementButtonClicked(ButtonInfo*)
{
    openElementDialog(2);
}

void OnShowElementIdButtonClicked(ButtonInfo*)
{
    openElementDialog(3);
}
