// The animation settings dialog: layout, enabling, the page and size choices
// and Ok.
#include "InterfaceEngine/Dialogs/AnimationSettingsWindow.h"

#include "BaseEngine/Book.h"
#include "BaseEngine/Page.h"
#include "BaseEngine/Presentation.h"
#include "InteractionEngine/InteractionEngine.h"
#include "InterfaceEngine/OutputWindows/PresentationWindow.h"
#include "InterfaceEngine/OutputWindows/WaitWindow.h"
#include "InterfaceEngine/Dialogs/DialogLookup.h"
#include "InterfaceEngine/Shell/PrimaryWindow.h"
#include "InterfaceEngine/Toolkit/ButtonCreator.h"
#include "InterfaceEngine/Toolkit/Fonts.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "InterfaceEngine/Toolkit/PlainTextEdit.h"
#include "Platform/FileDialog.h"
#include "Platform/OpenGlContext.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>

#include <exception>
#include <memory>

std::function<std::string(QWidget* owner)> AnimationSettingsWindow::AskSaveFileName;

namespace
{
const char* const kNoOpenGl21Text = "Video file generation is not available due to lack of support for OpenGL 2.1 "
                                    "or higher in the graphics driver.";
const char* const kNoPixelBuffersText = "Video file generation will not be available due to lack of support for "
                                        "pixel buffers in the graphics driver.";
const char* const kNotAvailableCaption = "Not available";
const char* const kKeysText = "Use Esc key to exit full screen, Use Enter key to pause/resume.";
const char* const kAttentionCaption = "Attention";
// The two escaped bytes are the UTF-8 degree sign. The space after them matters: a hex escape
// takes in all hex digits that follow, so a letter such as "a" placed directly behind would become
// part of it.
const char* const kVrQuestion = "Generating VR 360\xC2\xB0 video files is very slow, Do you want to continue?";
const char* const kWarningCaption = "Warning";
const char* const kExtensionText = "Only .wmv or .webm file extensions are valid.";
const char* const kExtensionCaption = "Invalid file extension";
const char* const kNothingText = "There is nothing to animate on the chosen pages.";
const char* const kErrorCaption = "Error";
const char* const kBuildErrorText = "Error in building the animation";
const char* const kWaitText = "Generating video file, please wait...";
// CreateSaveDialog compares the chosen filter with these texts to pick the suffix, so the dialog
// and the comparison must go on using the same constants.
const char* const kWmvFilter = "WMV video files (*.wmv)";
const char* const kWebmFilter = "WebM video files (*.webm)";

// Takes the caller's pointer by reference and leaves it null. An animation that is given up goes
// through here because Close and ClearMemory have to run, in this order, before the object is
// deleted; letting the unique_ptr expire would skip both. Null is accepted, so error paths can
// call it without a test.
void freePresentation(std::unique_ptr<Presentation>& presentation)
{
    if (!presentation)
        return;
    presentation->Close();
    presentation->ClearMemory();
    presentation.reset();
}

// The result is borrowed from Fonts and may be null, which place accepts.
QFont* formFont(QFont* normal)
{
    return PrimaryWindow::UseSmallFontForForms() ? Fonts::Font4 : normal;
}

// Returns the widget with its own type, so that creating, placing and storing a control fit in one
// expression. A null font leaves the widget's own font. The explicit show is needed because Qt
// does not show a child that is added to a parent already visible.
template <typename Widget>
Widget* place(Widget* widget, int x, int y, int width, int height, QFont* font)
{
    widget->setGeometry(x, y, width, height);
    if (font)
        widget->setFont(*font);
    widget->show();
    return widget;
}

// Chooses between two layout values by the same test as formFont, so positions and font change
// together.
int pick(int normal, int small)
{
    return PrimaryWindow::UseSmallFontForForms() ? small : normal;
}

// Ok: a failure nothing else reported is told to the user as a failing
// command's is (ButtonCreator).
void onAnimationSettingsOkButtonClick(ButtonInfo* button)
{
    if (auto* dialog = dialoglookup::FromButton<AnimationSettingsWindow>(button))
        dialog->OnOkButtonClick();
}

// Item i shows the number i, so currentIndex can be read directly as minutes or seconds, 0 to 59.
// OnOkButtonClick relies on this; a list starting at another number would shift the times.
QComboBox* numberCombo(QWidget* parent, int x, int y, int selected)
{
    auto* combo = new QComboBox(parent);
    for (int i = 0; i < 60; ++i)
        combo->addItem(QStringLiteral(" ") + QString::number(i));
    combo->setCurrentIndex(selected);
    // Combos drop down at most about 200 pixels.
    combo->setMaxVisibleItems(6);
    return place(combo, x, y, 80, 40, formFont(Fonts::Font1));
}
}

AnimationSettingsWindow::AnimationSettingsWindow() = default;

AnimationSettingsWindow::~AnimationSettingsWindow() = default;

// The returned pointers are borrowed: the book keeps owning its pages, so the list must not
// outlive them. CURRENT_PAGE does not look at the book at all, while the other choices give an
// empty list without one.
std::vector<Page*> AnimationSettingsWindow::ChoosePages(const Book* book, Page* currentPage, PageChoice choice,
                                                        int fromIndex, int toIndex)
{
    std::vector<Page*> pages;
    if (choice == PageChoice::CURRENT_PAGE)
    {
        if (currentPage)
            pages.push_back(currentPage);
        return pages;
    }
    if (!book)
        return pages;
    const auto& bookPages = book->GetPages();
    const int count = static_cast<int>(bookPages.size());
    if (choice == PageChoice::ALL_PAGES)
    {
        for (const auto& page : bookPages)
            pages.push_back(page.get());
        return pages;
    }
    // An empty combo box reports index -1, which ends here too, as does an index past the last
    // page.
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= count || toIndex >= count)
        return pages;
    // The end test sits inside the loop so that the last page is included in both directions: from
    // 3 to 1 gives 3, 2, 1, and equal indexes give that one page.
    const int step = toIndex < fromIndex ? -1 : 1;
    for (int i = fromIndex;; i += step)
    {
        pages.push_back(bookPages[static_cast<std::size_t>(i)].get());
        if (i == toIndex)
            break;
    }
    return pages;
}

// The position of an item is its meaning: VideoSize and IsVrIndex take the bare index. The VR
// sizes must therefore stay last, from index 4 on, and a new size has to be added in VideoSize at
// the same position.
std::vector<std::string> AnimationSettingsWindow::VideoSizeItems(bool is3d)
{
    std::vector<std::string> items = {"1080p (Full HD)", "720p (HD)", "1080p vertical", "720p vertical"};
    if (is3d)
    {
        items.push_back("VR 360\xC2\xB0 (2048x2048)");
        items.push_back("VR 360\xC2\xB0 (4096x2048)");
        items.push_back("VR 360\xC2\xB0 (4096x4096)");
    }
    return items;
}

std::pair<int, int> AnimationSettingsWindow::VideoSize(int index)
{
    switch (index)
    {
    case 1: return {1280, 720};
    case 2: return {1080, 1920};
    case 3: return {720, 1280};
    case 4: return {2048, 2048};
    case 5: return {4096, 2048};
    case 6: return {4096, 4096};
    // Covers index 0, the first item, and also -1 from a combo box without a selection.
    default: return {1920, 1080};
    }
}

// The order is video, render window, presentation, each as width and height. A VR index halves the
// render window's height and both presentation sides: index 5 gives 4096x2048, 4096x1024 and
// 2048x1024. For the flat sizes all three pairs are equal, so index 1 gives 1280x720 three times.
std::vector<int> AnimationSettingsWindow::WaitWindowSizes(int index)
{
    const auto [w, h] = VideoSize(index);
    if (IsVrIndex(index))
        return {w, h, w, h / 2, w / 2, h / 2};
    return {w, h, w, h, w, h};
}

// The length test comes first because the subtraction is unsigned and would wrap for a name
// shorter than the extension. It also demands a character before the dot: "a.wmv" passes, ".wmv"
// does not, and neither does "a.WMV".
bool AnimationSettingsWindow::HasFileExtension(const std::string& name, const std::string& extension)
{
    return name.size() > extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

// The caller gets a plain pointer and deletes the dialog, as startVideo does through a unique_ptr;
// one left alone goes with its owner widget.
QFileDialog* AnimationSettingsWindow::CreateSaveDialog(QWidget* owner)
{
    auto* dialog = new QFileDialog(owner, QStringLiteral("Generate video file"));
    FileDialog::Prepare(*dialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({QString::fromLatin1(kWmvFilter), QString::fromLatin1(kWebmFilter)});
    dialog->selectNameFilter(QString::fromLatin1(kWmvFilter));
    // Matches the filter selected above; the handler below runs when the user picks another one.
    dialog->setDefaultSuffix(QStringLiteral("wmv"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Generate"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("File type"));
    // A name typed without a suffix gets the suffix of the chosen file type.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& filter) {
        dialog->setDefaultSuffix(filter == QString::fromLatin1(kWebmFilter) ? QStringLiteral("webm")
                                                                             : QStringLiteral("wmv"));
    });
    return dialog;
}

// The dialog is made on the heap and no pointer is kept, since it frees itself some time after
// Close.
void AnimationSettingsWindow::Open(bool isUserDefined, bool is3d)
{
    if (InteractionEngine::IsPresentingOrIsVideoRendering() || InteractionEngine::GetFullScreenWindow())
        return;
    (new AnimationSettingsWindow())->Show(isUserDefined, is3d);
}

void AnimationSettingsWindow::Show(bool isUserDefined, bool is3d)
{
    isUserDefined_ = isUserDefined;
    is3d_ = is3d;
    for (int y : {25, 192, 500})
        whiteBoxes_.push_back(QRect(50, y, 1100, 3));
    InterfaceWindow::Show(1200, isUserDefined ? 660 : 800, "AnimationSettingsWindow", "Animation settings", nullptr,
                          100);
    // The Ok button's handler is a free function and gets back to this object through
    // dialoglookup::FromButton.
    dialoglookup::Attach(this);
    QWidget* w = hwnd_;

    QFont* radioFont = formFont(Fonts::Font3);
    QFont* labelFont = formFont(Fonts::Font1);
    // All the radio buttons share one parent, where Qt would treat them as a single exclusive set.
    // The two groups let the page choice and the output choice be made independently.
    auto* pagesGroup = new QButtonGroup(w);
    allPagesRadioButton_ = place(new QRadioButton(QStringLiteral("All pages"), w), 70, 50, 145, 50, radioFont);
    currentPageRadioButton_ =
        place(new QRadioButton(QStringLiteral("Current page"), w), 270, 50, 200, 50, radioFont);
    pageIntervalRadioButton_ =
        place(new QRadioButton(QStringLiteral("Pages interval:"), w), 70, 120, 200, 50, radioFont);
    for (QRadioButton* radio : {allPagesRadioButton_, currentPageRadioButton_, pageIntervalRadioButton_})
        pagesGroup->addButton(radio);

    pageFromComboBox_ = place(new QComboBox(w), pick(286, 206), pick(126, 131), 400, 40, labelFont);
    place(new QLabel(QStringLiteral("to"), w), pick(703, 623), pick(130, 135), pick(50, 30), 50, labelFont);
    pageToComboBox_ = place(new QComboBox(w), pick(750, 655), pick(126, 131), 400, 40, labelFont);
    // Both lists follow the order of the book's pages, so a combo index is also the page index
    // that ChoosePages expects.
    if (const Book* book = InteractionEngine::GetBook())
    {
        for (const auto& page : book->GetPages())
        {
            const QString item = QStringLiteral(" ") + QString::fromStdString(page->GetName());
            pageFromComboBox_->addItem(item);
            pageToComboBox_->addItem(item);
        }
    }
    // The interval starts out as the whole book: with five pages it runs from index 0 to index 4.
    pageFromComboBox_->setCurrentIndex(0);
    pageToComboBox_->setCurrentIndex(pageToComboBox_->count() - 1);

    auto* outputGroup = new QButtonGroup(w);
    displayRadioButton_ = place(new QRadioButton(QStringLiteral("Display"), w), 70, 220, 125, 50, radioFont);
    videoRadioButton_ =
        place(new QRadioButton(QStringLiteral("Generate video file"), w), 270, 220, pick(240, 160), 50, radioFont);
    outputGroup->addButton(displayRadioButton_);
    outputGroup->addButton(videoRadioButton_);
    videoOptionsComboBox_ = place(new QComboBox(w), pick(520, 435), pick(227, 232), 300, 40, labelFont);
    for (const std::string& item : VideoSizeItems(is3d))
        videoOptionsComboBox_->addItem(QString::fromStdString(item));
    videoOptionsComboBox_->setCurrentIndex(0);

    place(new QLabel(QStringLiteral("Beginning text for generated video file:"), w), 70, 285, 500, 50, labelFont);
    auto* beginningText = place(new PlainTextEdit(w), 70, 325, 1060, 150, Fonts::Font2);
    // A paste or drop is cut to the room left before it goes in.
    beginningText->SetInsertionLimit(BEGINNING_TEXT_LIMIT, 1);
    beginningTextTextBox_ = beginningText;
    // Tab does not stop at this box, and once it is clicked, Tab moves on to the next control
    // instead of typing a tab character.
    beginningTextTextBox_->setFocusPolicy(Qt::ClickFocus);
    beginningTextTextBox_->setTabChangesFocus(true);
    // What goes past the limit is cut from what was just typed, which ends
    // at the cursor.
    QObject::connect(beginningTextTextBox_, &QPlainTextEdit::textChanged, w, [box = beginningTextTextBox_] {
        const QString text = box->toPlainText();
        // Sizes are counted in UTF-16 units, as in QTextCursor positions. With 1003 units and the
        // cursor at 500, the overflow is 3 and the units from 497 to 500 are removed.
        const int overflow = static_cast<int>(text.size()) - BEGINNING_TEXT_LIMIT;
        if (overflow <= 0)
            return;
        QTextCursor cursor = box->textCursor();
        int end = cursor.position();
        int start = end - overflow;
        // The cursor stands too near the beginning for the cut to fit before it, as with 1003
        // units and the cursor at 2. The end of the text is cut instead, here from 1000 to 1003.
        if (start < 0)
        {
            start = BEGINNING_TEXT_LIMIT;
            end = static_cast<int>(text.size());
        }
        // Never split a surrogate pair.
        if (start > 0 && text.at(start - 1).isHighSurrogate())
            --start;
        // The first call sets the anchor and the second extends the selection from it. Removing
        // the text emits textChanged again, and that nested run ends at the overflow test because
        // the text now fits.
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        box->setTextCursor(cursor);
    });

    // In the user-defined mode these three combos are not made and their pointers stay null, so
    // code that reads them must check isUserDefined_ first. The starting values are a transition
    // of 5 seconds and a stop time of 0:03.
    if (!isUserDefined)
    {
        place(new QLabel(QStringLiteral("Transition seconds:"), w), 70, 530, 300, 50, labelFont);
        transitionSecondsComboBox_ = numberCombo(w, pick(300, 215), 526, 5);
        place(new QLabel(QStringLiteral("Stop time (minute:second):"), w), 400, 530, 400, 50, labelFont);
        stopMinutesComboBox_ = numberCombo(w, pick(720, 595), 526, 0);
        stopSecondsComboBox_ = numberCombo(w, pick(820, 695), 526, 3);
    }

    // A simple button: a tab stop that Return and Space click.
    okButton_ = ButtonCreator::CreateSimpleButton(w, 500, isUserDefined ? 520 : 660, 200,
                                                  onAnimationSettingsOkButtonClick, "Ok", false);

    // The defaults are set before the signals are connected, so the enabled states are brought up
    // to date by a direct call.
    allPagesRadioButton_->setChecked(true);
    displayRadioButton_->setChecked(true);
    allPagesRadioButton_->setFocus();
    OnPagesRadioButtonsClicked();

    // Changing a choice toggles two buttons, one off and one on, so the handler runs twice. That
    // does no harm, because it works out the states afresh from the buttons.
    for (QRadioButton* radio :
         {allPagesRadioButton_, currentPageRadioButton_, pageIntervalRadioButton_, displayRadioButton_, videoRadioButton_})
        QObject::connect(radio, &QRadioButton::toggled, w, [this] { OnPagesRadioButtonsClicked(); });
}

// The null tests let this run before Show has made the radio buttons.
void AnimationSettingsWindow::OnPagesRadioButtonsClicked()
{
    if (!pageIntervalRadioButton_)
        return;
    const bool interval = pageIntervalRadioButton_->isChecked();
    pageFromComboBox_->setEnabled(interval);
    pageToComboBox_->setEnabled(interval);
    if (videoRadioButton_)
        videoOptionsComboBox_->setEnabled(videoRadioButton_->isChecked());
}

bool AnimationSettingsWindow::InstanceWindowProcedure(QEvent* event)
{
    return InterfaceWindow::InstanceWindowProcedure(event);
}

// The steps go from cheap to costly: driver support for video, then the page choice, then building
// the animation. Each refusal returns with the dialog still open, so the user can change a setting
// and press Ok again.
void AnimationSettingsWindow::OnOkButtonClick()
{
    const bool isVideo = videoRadioButton_->isChecked();
    if (isVideo && !OpenGlContext::HasOpenGl21())
    {
        MessageBox::FancyMessageBox(hwnd_, kNoOpenGl21Text, kNotAvailableCaption,
                                    MessageBox::OK | MessageBox::ICON_ERROR);
        return;
    }
    if (isVideo && !OpenGlContext::HasPixelBufferObjects())
    {
        MessageBox::FancyMessageBox(hwnd_, kNoPixelBuffersText, kNotAvailableCaption,
                                    MessageBox::OK | MessageBox::ICON_ERROR);
        return;
    }

    PageChoice choice = PageChoice::ALL_PAGES;
    if (currentPageRadioButton_->isChecked())
        choice = PageChoice::CURRENT_PAGE;
    else if (pageIntervalRadioButton_->isChecked())
        choice = PageChoice::PAGE_INTERVAL;
    Book* book = InteractionEngine::GetBook();
    // The combo indexes are passed whatever the choice is; ChoosePages reads them for
    // PAGE_INTERVAL.
    const std::vector<Page*> pages = ChoosePages(book, InteractionEngine::GetPage(), choice,
                                                 pageFromComboBox_->currentIndex(), pageToComboBox_->currentIndex());

    // The zeros are what a user-defined animation is built with, as it has no time combos to read.
    int transitionSeconds = 0, stopMinutes = 0, stopSeconds = 0;
    if (!isUserDefined_)
    {
        transitionSeconds = transitionSecondsComboBox_->currentIndex();
        stopMinutes = stopMinutesComboBox_->currentIndex();
        stopSeconds = stopSecondsComboBox_->currentIndex();
    }

    // Declared outside the try block so that the handler and the code after it can reach it. If
    // the build throws, the assignment has not happened and the pointer is still null.
    std::unique_ptr<Presentation> presentation;
    try
    {
        if (book && !pages.empty())
            presentation = Presentation::BuildPresentation(book, pages, is3d_, !isUserDefined_, 0, transitionSeconds,
                                                           stopMinutes, stopSeconds);
    }
    catch (const std::exception&)
    {
        freePresentation(presentation);
        MessageBox::FancyMessageBox(hwnd_, kBuildErrorText, kErrorCaption, MessageBox::OK | MessageBox::ICON_ERROR);
        return;
    }
    // Nothing to play (no page, no element, no movement): say so rather
    // than play or write an empty animation.
    if (!presentation || presentation->GetNavigations().empty())
    {
        freePresentation(presentation);
        MessageBox::FancyMessageBox(hwnd_, kNothingText, kAttentionCaption, MessageBox::OK);
        return;
    }

    if (!isVideo)
    {
        // The message box belongs to the main window, not to this dialog, so the dialog is
        // disabled to keep Ok from being pressed again while the message is open.
        hwnd_->setEnabled(false);
        MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), kKeysText, kAttentionCaption, MessageBox::OK);
        Close();
        // This object goes once control is back in the event loop; only
        // locals are used from here on.
        PresentationWindow::Start(std::move(presentation));
        return;
    }
    startVideo(std::move(presentation));
}

// Owns the animation from here on. Each early return frees it through freePresentation, and the
// next Ok builds a new one.
void AnimationSettingsWindow::startVideo(std::unique_ptr<Presentation> presentation)
{
    const int index = videoOptionsComboBox_->currentIndex();
    const bool isVr = IsVrIndex(index);
    if (isVr && MessageBox::FancyMessageBox(PrimaryWindow::GetHwnd(), kVrQuestion, kWarningCaption,
                                            MessageBox::YES_NO) != MessageBox::ID_YES)
    {
        freePresentation(presentation);
        return;
    }

    std::string path;
    // When set, the hook replaces the save dialog completely; an empty result counts as cancelled
    // either way.
    if (AskSaveFileName)
        path = AskSaveFileName(hwnd_);
    else
    {
        std::unique_ptr<QFileDialog> dialog(CreateSaveDialog(hwnd_));
        if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            path = dialog->selectedFiles().constFirst().toStdString();
    }
    if (path.empty())
    {
        freePresentation(presentation);
        return;
    }
    // The file's own name: a file called nothing but ".wmv" is refused.
    const std::string fileName = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    const bool isWmv = HasFileExtension(fileName, ".wmv");
    const bool isWebm = HasFileExtension(fileName, ".webm");
    // The default suffix completes a bare name, so this is for a name typed with another ending,
    // such as "clip.mp4".
    if (!isWmv && !isWebm)
    {
        freePresentation(presentation);
        MessageBox::FancyMessageBox(hwnd_, kExtensionText, kExtensionCaption, MessageBox::OK);
        return;
    }
    if (isWmv)
        presentation->SetWmv();
    // The text has to be read before Close, while the box still exists.
    const std::string beginningText = beginningTextTextBox_->toPlainText().toStdString();
    if (isVr)
        presentation->SetVr();
    else
        presentation->SetVideo();

    // The six values are passed in the order WaitWindowSizes lays them out.
    const std::vector<int> sizes = WaitWindowSizes(index);
    auto* wait = new WaitWindow();
    wait->SetSizes(sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5]);
    Close();
    // From here on only locals: this dialog is closing.
    wait->Show(kWaitText, std::move(presentation), path, beginningText, isWmv);
}
