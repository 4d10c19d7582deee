#pragma once
// The message box of the program's own, drawn in its dark look: a Brush3
// background with the picture band Images::Image110 along the bottom 100
// pixels behind the buttons, white text (Colors::Color2), the message icon and
// the program's icon. The buttons keep the platform's look. The dialog's
// result (exec() or result()) is the MessageBox id of the pressed button.
//
// A box answers only keys pressed while it is up: the presses a held key
// repeats (the Return that accepted a file dialog, whose failure this box
// then tells) answer nothing, however long the key is held; Tab and the
// arrows still move between the buttons.
//
// Everything else calls it through MessageBox::FancyMessageBox.
#include <QtWidgets/QDialog>

#include <string>
#include <vector>

class QPushButton;

class ThemedMessageBox : public QDialog
{
    Q_OBJECT

public:
    // Height of the picture band along the bottom.
    static constexpr int kBandHeight = 100;

    // type: MessageBox::Type flags (buttons | icon | default button).
    ThemedMessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned type);

    // The buttons in their order from left to right, each with its answer.
    const std::vector<QPushButton*>& Buttons() const { return buttons_; }
    QPushButton* ButtonFor(int answer) const;
    // The answer given by closing the box, or 0 when it cannot be closed.
    int CloseAnswer() const { return closeAnswer_; }

    // Places the box over its owner (or the primary screen) and runs it
    // modally; returns the answer.
    int Run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void done(int answer) override;

private:
    // Whether the key press is one a held key repeats that would answer.
    static bool isRepeatedAnswer(const QKeyEvent& event);
    void addButton(const QString& label, int answer, const char* name);
    void copyToClipboard() const;

    std::vector<QPushButton*> buttons_;
    int closeAnswer_ = 0;
    QString text_;
    QString caption_;
};
