#pragma once
// The dialog that starts every animation, in one of three modes: the
// user-defined movements in 2D, the automatic order in 2D or in 3D. The user
// chooses the pages, whether to play full screen or write a video file (its
// size, VR 360 sizes in 3D, an optional beginning text) and, for the
// automatic order, the transition and stop times. Ok builds the animation and
// hands it to a presentation window or, after a save dialog, to a wait window
// that generates the video.
//
//   (new AnimationSettingsWindow())->Show(false, false);   // automatic, 2D
//
// A refusal (no OpenGL support for video, No to the VR question, a cancelled
// save dialog, a wrong extension) leaves the dialog open with its settings.
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class Book;
class Page;
class QButtonGroup;
class QComboBox;
class QFileDialog;
class QPlainTextEdit;
class QRadioButton;
struct ButtonInfo;

class AnimationSettingsWindow : public InterfaceWindow
{
public:
    // Longest beginning text, in UTF-16 units.
    static constexpr int BEGINNING_TEXT_LIMIT = 1000;

    // Which pages take part.
    enum class PageChoice
    {
        ALL_PAGES,
        CURRENT_PAGE,
        PAGE_INTERVAL,
    };

    AnimationSettingsWindow();
    ~AnimationSettingsWindow() override;

    // Opens the dialog in its mode and makes its controls.
    void Show(bool isUserDefined, bool is3d);
    // The menu's, toolbar's and keys' way in: a new dialog in this mode,
    // unless an animation, a video or a full-screen page is running.
    static void Open(bool isUserDefined, bool is3d);
    void OnOkButtonClick();
    // Enables the page combos with "Pages interval:" and the size combo with
    // "Generate video file".
    void OnPagesRadioButtonsClicked();

    // The pages of the book that take part, in playing order: an interval
    // from a later page to an earlier one plays backwards; indexes out of the
    // book's range give no pages.
    static std::vector<Page*> ChoosePages(const Book* book, Page* currentPage, PageChoice choice, int fromIndex,
                                          int toIndex);
    // The size items of the video combo (four, and three VR sizes in 3D).
    static std::vector<std::string> VideoSizeItems(bool is3d);
    // The frame size of the size combo's item; VR items from index 4 on.
    static std::pair<int, int> VideoSize(int index);
    static bool IsVrIndex(int index) { return index > 3; }
    // The sizes handed to the wait window: video, render window and
    // presentation width and height.
    static std::vector<int> WaitWindowSizes(int index);
    // True when name ends in the extension (with its dot, case-sensitive)
    // after at least one character.
    static bool HasFileExtension(const std::string& name, const std::string& extension);
    // The save dialog for the video file: "Generate" and "File type" labels,
    // WMV and WebM filters, the overwrite question and a default suffix that
    // follows the selected filter.
    static QFileDialog* CreateSaveDialog(QWidget* owner);

    // Asks for the video file's name (UTF-8); empty when cancelled. Tests put
    // their own in place of the save dialog.
    static std::function<std::string(QWidget* owner)> AskSaveFileName;

    bool InstanceWindowProcedure(QEvent* event) override;

    // The controls, for tests.
    QRadioButton* GetAllPagesRadioButton() const { return allPagesRadioButton_; }
    QRadioButton* GetCurrentPageRadioButton() const { return currentPageRadioButton_; }
    QRadioButton* GetPageIntervalRadioButton() const { return pageIntervalRadioButton_; }
    QComboBox* GetPageFromComboBox() const { return pageFromComboBox_; }
    QComboBox* GetPageToComboBox() const { return pageToComboBox_; }
    QRadioButton* GetDisplayRadioButton() const { return displayRadioButton_; }
    QRadioButton* GetVideoRadioButton() const { return videoRadioButton_; }
    QComboBox* GetVideoOptionsComboBox() const { return videoOptionsComboBox_; }
    QComboBox* GetTransitionSecondsComboBox() const { return transitionSecondsComboBox_; }
    QComboBox* GetStopMinutesComboBox() const { return stopMinutesComboBox_; }
    QComboBox* GetStopSecondsComboBox() const { return stopSecondsComboBox_; }
    QPlainTextEdit* GetBeginningTextTextBox() const { return beginningTextTextBox_; }
    ButtonInfo* GetOkButton() const { return okButton_; }

private:
    // Asks for the file and starts the wait window; false: the dialog stays.
    void startVideo(std::unique_ptr<class Presentation> presentation);

    bool isUserDefined_ = false;
    bool is3d_ = false;
    QRadioButton* allPagesRadioButton_ = nullptr;
    QRadioButton* currentPageRadioButton_ = nullptr;
    QRadioButton* pageIntervalRadioButton_ = nullptr;
    QComboBox* pageFromComboBox_ = nullptr;
    QComboBox* pageToComboBox_ = nullptr;
    QRadioButton* displayRadioButton_ = nullptr;
    QRadioButton* videoRadioButton_ = nullptr;
    QComboBox* videoOptionsComboBox_ = nullptr;
    QComboBox* transitionSecondsComboBox_ = nullptr;
    QComboBox* stopMinutesComboBox_ = nullptr;
    QComboBox* stopSecondsComboBox_ = nullptr;
    QPlainTextEdit* beginningTextTextBox_ = nullptr;
    ButtonInfo* okButton_ = nullptr;
};
