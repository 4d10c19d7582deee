/*
 * Builds a fixed-size modal dialog from the type bits, runs it and returns the id of the answer.
 * The constructor measures the text and creates the buttons, then Run places the box and blocks in
 * exec. Clicks, underlined letters, Escape and the close box all end in done, whose value exec
 * hands back. The close answer, worked out once at construction, decides whether the box can be
 * closed without a button: 0 removes the close box and makes close events and reject do nothing.
 * Key repeats are dropped on two paths, at the buttons and at the box itself.
 */
#include "InterfaceEngine/Toolkit/ThemedMessageBox.h"

#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <utility>

#include "InterfaceEngine/Toolkit/Brushes.h"
#include "InterfaceEngine/Toolkit/Colors.h"
#include "InterfaceEngine/Toolkit/Images.h"
#include "InterfaceEngine/Toolkit/InterfaceWindow.h"
#include "InterfaceEngine/Toolkit/MessageBox.h"
#include "Platform/WindowManagerHints.h"

namespace
{
// Widest line of message text before it wraps, and the share of the screen's
// height the text may take before it scrolls.
constexpr int kMaxTextWidth = 640;
constexpr double kMaxTextHeightShare = 0.6;
// Used at the sides of both the content and the button row, so their edges line up.
constexpr int kMargin = 24;
constexpr int kMinButtonWidth = 100;

// The message text: plain text (never markup), wrapped at word boundaries,
// and anywhere inside words too long for a line (long file names), so the
// box never grows wider than its limit.
class MessageText : public QWidget
{
public:
    MessageText(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
    {
        // CR LF has to go first: replacing single CRs first would turn one CR LF into two line
        // feeds and add a blank line.
        text_.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text_.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        setAttribute(Qt::WA_TranslucentBackground);
    }

    // The width the text takes without wrapping, capped at the limit.
    int PreferredWidth() const
    {
        const QFontMetrics metrics(font());
        int widest = 1;
        // Each paragraph gets a spare pixel, because these metrics are whole pixels while the
        // layout measures in fractions, and an exact fit could wrap. A paragraph 200 wide asks for
        // 201; one 900 wide gets the cap of 640 and wraps.
        for (const QString& paragraph : text_.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(paragraph) + 1);
        return std::min(widest, kMaxTextWidth);
    }

    // Runs the same pass as painting, so the height matches what is drawn as long as the width and
    // font stay the same.
    int HeightForTextWidth(int width) const { return layOut(width, nullptr); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Colors::Color2);
        layOut(width(), &painter);
    }

private:
    // Lays the paragraphs out at the given width and returns the height; draws
    // them when a painter is given.
    int layOut(int width, QPainter* painter) const
    {
        const QFontMetricsF metrics(font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        qreal y = 0;
        for (const QString& paragraph : text_.split(QLatin1Char('\n')))
        {
            if (paragraph.isEmpty())
            {
                // A blank line gets no layout of its own, so its height is added by hand to keep
                // the gap between paragraphs.
                y += metrics.lineSpacing();
                continue;
            }
            QTextLayout layout(paragraph, font());
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            {
                // The width must be set before the height is read: it decides how much text this
                // line takes, and the next createLine goes on from there.
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout.endLayout();
            // The lines already carry their distance from the top of the widget in y, hence the
            // zero offset when drawing.
            if (painter)
                layout.draw(painter, QPointF(0, 0));
        }
        // Rounds up so the last line is not cut off: 40.2 becomes 41, while 40.0 stays 40.
        return static_cast<int>(y + 0.999);
    }

    QString text_;
};

struct ButtonSpec
{
    const char* Label;
    int Answer;
    // The object name, by which ButtonFor finds the button again; a name changed here must change
    // in its table too.
    const char* Name;
};

// The order is both the order on screen from left to right and the index that the default-button
// bits select. The result is never empty: unlisted button bits give a lone OK, in step with
// CloseAnswer's default of ID_OK.
std::vector<ButtonSpec> buttonsOf(unsigned type)
{
    // OK and Cancel have no underlined letter, so typing O or C presses neither.
    const ButtonSpec ok{"OK", MessageBox::ID_OK, "okButton"};
    const ButtonSpec cancel{"Cancel", MessageBox::ID_CANCEL, "cancelButton"};
    const ButtonSpec yes{"&Yes", MessageBox::ID_YES, "yesButton"};
    const ButtonSpec no{"&No", MessageBox::ID_NO, "noButton"};
    const ButtonSpec abort{"&Abort", MessageBox::ID_ABORT, "abortButton"};
    const ButtonSpec retry{"&Retry", MessageBox::ID_RETRY, "retryButton"};
    const ButtonSpec ignore{"&Ignore", MessageBox::ID_IGNORE, "ignoreButton"};
    switch (type & MessageBox::BUTTONS_MASK)
    {
    case MessageBox::OK_CANCEL:
        return {ok, cancel};
    case MessageBox::ABORT_RETRY_IGNORE:
        return {abort, retry, ignore};
    case MessageBox::YES_NO_CANCEL:
        return {yes, no, cancel};
    case MessageBox::YES_NO:
        return {yes, no};
    case MessageBox::RETRY_CANCEL:
        return {retry, cancel};
    default:
        return {ok};
    }
}

QStyle::StandardPixmap iconOf(unsigned type, bool* hasIcon)
{
    *hasIcon = true;
    // The icon bits are one number, not separate flags: 0x10 and 0x20 combined are 0x30, which is
    // the warning icon.
    switch (type & MessageBox::ICON_MASK)
    {
    case MessageBox::ICON_ERROR:
        return QStyle::SP_MessageBoxCritical;
    case MessageBox::ICON_QUESTION:
        return QStyle::SP_MessageBoxQuestion;
    case MessageBox::ICON_WARNING:
        return QStyle::SP_MessageBoxWarning;
    case MessageBox::ICON_INFORMATION:
        return QStyle::SP_MessageBoxInformation;
    default:
        *hasIcon = false;
        // Only fills the return value; the caller must look at hasIcon first.
        return QStyle::SP_MessageBoxInformation;
    }
}
}

ThemedMessageBox::ThemedMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                                   unsigned type)
    : QDialog(owner), closeAnswer_(MessageBox::CloseAnswer(type)), text_(QString::fromStdString(text)),
      caption_(QString::fromStdString(caption))
{
    Images::Initialize();
    // CustomizeWindowHint switches off the default title bar buttons, so the close box appears
    // only when its flag is added below. A YES_NO box has close answer 0 and goes without.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::MSWindowsFixedSizeDialogHint;
    if (closeAnswer_ != 0)
        flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowTitle(caption_);
    // An empty caption shows as an empty title bar, not the program's name.
    WindowManagerHints::KeepTitleAsGiven(this);
    setWindowIcon(Images::ApplicationIcon());
    setObjectName(QStringLiteral("themedMessageBox"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Ties the dialog's size to its contents, so the user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // The icon and the text.
    auto* content = new QHBoxLayout();
    content->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    content->setSpacing(16);
    bool hasIcon = false;
    const QStyle::StandardPixmap standardIcon = iconOf(type, &hasIcon);
    if (hasIcon)
    {
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("messageIcon"));
        icon->setPixmap(style()->standardIcon(standardIcon, nullptr, this).pixmap(side, side));
        icon->setFixedSize(side, side);
        content->addWidget(icon, 0, Qt::AlignTop);
    }
    auto* message = new MessageText(text_, this);
    message->setObjectName(QStringLiteral("messageText"));
    const int textWidth = message->PreferredWidth();
    const int textHeight = message->HeightForTextWidth(textWidth);
    message->setFixedSize(textWidth, std::max(textHeight, 1));
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // 1080 stands in when no screen is known.
    const int screenHeight = screen ? screen->availableGeometry().height() : 1080;
    // On a screen with 1000 usable pixels the text may take 600; on one with 150 the share would
    // be 90, so the floor of 100 applies.
    const int maxTextHeight = std::max(100, static_cast<int>(kMaxTextHeightShare * screenHeight));
    if (textHeight > maxTextHeight)
    {
        // Too long to show whole: the text scrolls, the buttons stay on screen.
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("messageScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(message);
        // The scroll bar's width is added to the text's, not taken from it. With the horizontal
        // bar off, text hidden behind the vertical one could not be reached.
        scroll->setFixedSize(textWidth + scroll->verticalScrollBar()->sizeHint().width(), maxTextHeight);
        content->addWidget(scroll, 1);
    }
    else
    {
        content->addWidget(message, 1, Qt::AlignVCenter);
    }
    root->addLayout(content);

    // The buttons, right-aligned in the picture band.
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("buttonBand"));
    // paintEvent draws the picture at this same height along the bottom edge. The band must stay
    // the last item, without spacing or margins, for the buttons to sit on it.
    band->setFixedHeight(kBandHeight);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(kMargin, 0, kMargin, 0);
    row->setSpacing(10);
    row->addStretch(1);
    root->addWidget(band);
    for (const ButtonSpec& spec : buttonsOf(type))
        addButton(QString::fromLatin1(spec.Label), spec.Answer, spec.Name);
    for (QPushButton* button : buttons_)
        row->addWidget(button, 0, Qt::AlignVCenter);

    // The default button: the first unless the type names another one.
    const std::size_t defaultIndex =
        std::min<std::size_t>((type & MessageBox::DEFAULT_BUTTON_MASK) >> 8, buttons_.size() - 1);
    // DEFAULT_BUTTON_2 (0x100) shifts down to index 1. An index past the end falls back to the
    // last button: DEFAULT_BUTTON_3 on a YES_NO box picks No.
    QPushButton* defaultButton = buttons_[defaultIndex];
    defaultButton->setDefault(true);
    // The focus has to go with the default mark: an auto-default button becomes the default once
    // focused, so focus on another button would change what Return presses.
    defaultButton->setFocus(Qt::OtherFocusReason);
}

void ThemedMessageBox::addButton(const QString& label, int answer, const char* name)
{
    auto* button = new QPushButton(label, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumWidth(kMinButtonWidth);
    button->setAutoDefault(true);
    // Mouse clicks, Return and the letters handled in keyPressEvent all arrive here through the
    // clicked signal.
    connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
    // A button clicks on Return before the box sees the key.
    button->installEventFilter(this);
    buttons_.push_back(button);
}

// Goes by object name, as the buttons do not store their answer. Gives null when the box has no
// such button, for example ID_YES on an OK box.
QPushButton* ThemedMessageBox::ButtonFor(int answer) const
{
    static const std::pair<int, const char*> names[] = {
        {MessageBox::ID_OK, "okButton"},       {MessageBox::ID_CANCEL, "cancelButton"},
        {MessageBox::ID_YES, "yesButton"},     {MessageBox::ID_NO, "noButton"},
        {MessageBox::ID_ABORT, "abortButton"}, {MessageBox::ID_RETRY, "retryButton"},
        {MessageBox::ID_IGNORE, "ignoreButton"}};
    for (const auto& [id, name] : names)
        if (id == answer)
            for (QPushButton* button : buttons_)
                if (button->objectName() == QLatin1String(name))
                    return button;
    return nullptr;
}

int ThemedMessageBox::Run()
{
    // Settles the size first, since the centring below uses width and height.
    adjustSize();
    QRect area;
    if (parentWidget())
        area = parentWidget()->window()->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither an owner nor a screen the rectangle stays invalid and the box is not moved.
    // Otherwise a 300 by 200 box over a centre of (500, 400) gets its corner at (350, 300).
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    // Must be set before exec shows the window, as Qt does not apply a new modality to a visible
    // one. With an owner, windows unrelated to it stay usable; without one, the whole program is
    // blocked.
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return exec();
}

void ThemedMessageBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), *Brushes::Brush3);
    // Without the picture, the band simply keeps the fill drawn above.
    if (Images::Image110)
    {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(QRect(0, height() - kBandHeight, width(), kBandHeight), *Images::Image110);
    }
}

// Tells whether a key press comes from a key being held down and could answer the box. Without
// this test, a Return still held from the previous window would press the default button as soon
// as the box opened.
bool ThemedMessageBox::isRepeatedAnswer(const QKeyEvent& event)
{
    if (!event.isAutoRepeat())
        return false;
    switch (event.key())
    {
    // These keys move the focus and give no answer, so holding them down keeps working.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return false;
    default:
        return true;
    }
}

bool ThemedMessageBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isRepeatedAnswer(*static_cast<QKeyEvent*>(event)))
    {
        // Returning true keeps the press from the button, which would otherwise click.
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ThemedMessageBox::keyPressEvent(QKeyEvent* event)
{
    // The filter sits on the buttons only; this catches repeats that reach the box while the focus
    // is elsewhere, such as a held Escape.
    if (isRepeatedAnswer(*event))
    {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy))
    {
        copyToClipboard();
        return;
    }
    // A button's underlined letter answers without Alt, as in a message box.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        !event->text().isEmpty())
    {
        // Both sides are lowered, so Shift and Caps Lock make no difference: r and R both match
        // the letter after the mark in &Retry.
        const QString key = event->text().toLower();
        for (QPushButton* button : buttons_)
        {
            const QString label = button->text();
            const qsizetype mark = label.indexOf(QLatin1Char('&'));
            if (mark >= 0 && mark + 1 < label.size() && label.mid(mark + 1, 1).toLower() == key)
            {
                button->click();
                return;
            }
        }
    }
    // What is left goes to QDialog, where Return presses the default button and Escape calls
    // reject.
    QDialog::keyPressEvent(event);
}

void ThemedMessageBox::closeEvent(QCloseEvent* event)
{
    // A box without a way to close it waits for a button.
    if (closeAnswer_ == 0)
    {
        event->ignore();
        return;
    }
    // QDialog turns the close into a call of reject, which supplies the close answer.
    QDialog::closeEvent(event);
}

// Replaces QDialog's own result of 0 with the close answer. On a box that needs a button it does
// nothing, so Escape leaves it open.
void ThemedMessageBox::reject()
{
    if (closeAnswer_ != 0)
        done(closeAnswer_);
}

void ThemedMessageBox::done(int answer)
{
    // Answered while the program is minimised: the program stays so, and
    // its taskbar entry brings it back with one click.
    if (InterfaceWindow::IsMinimized(parentWidget()))
        WindowManagerHints::LetGoOfKeyboard(this);
    // Hides the box and ends the exec in Run, which returns this answer.
    QDialog::done(answer);
}

void ThemedMessageBox::copyToClipboard() const
{
    QStringList labels;
    // Works on a copy of the label, since remove edits in place; the button keeps its underlined
    // letter. A YES_NO box adds Yes and No, three spaces apart.
    for (const QPushButton* button : buttons_)
        labels << QString(button->text()).remove(QLatin1Char('&'));
    const QString line = QStringLiteral("---------------------------\n");
    QGuiApplication::clipboard()->setText(line + caption_ + QLatin1Char('\n') + line + text_ +
                                          QLatin1Char('\n') + line + labels.join(QStringLiteral("   ")) +
                                          QLatin1Char('\n') + line);
}
