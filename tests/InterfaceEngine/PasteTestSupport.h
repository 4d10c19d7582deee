#pragma once
// Paste and drop into a text control as the user does them: Ctrl+V and a
// middle click take what the clipboard or the selection holds, a drop what
// the drag carries. The data is made fresh for every try: the clipboard takes
// it over.
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace pastetest
{
// What is on offer; a null Make stands for a clipboard nobody owns (a drop
// then carries data with no format at all).
struct Offer
{
    const char* Name;
    std::function<QMimeData*()> Make;
};

enum class Way
{
    CTRL_V,
    MIDDLE_CLICK,
    DROP,
};

inline const char* WayName(Way way)
{
    switch (way)
    {
    case Way::CTRL_V:
        return "Ctrl+V";
    case Way::MIDDLE_CLICK:
        return "middle click";
    case Way::DROP:
        return "drop";
    }
    return "";
}

inline QMimeData* TextData(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

// Offers that carry no text: nothing may be inserted.
inline std::vector<Offer> OffersWithoutText()
{
    return {
        {"a clipboard nobody owns", nullptr},
        {"data with no format", [] { return new QMimeData; }},
        {"a picture only",
         [] {
             auto* data = new QMimeData;
             QImage picture(4, 4, QImage::Format_RGB32);
             picture.fill(Qt::red);
             data->setImageData(picture);
             return data;
         }},
        {"formatted text only",
         [] {
             auto* data = new QMimeData;
             data->setHtml(QStringLiteral("<b>bold</b>"));
             return data;
         }},
    };
}

inline QWidget* MouseTarget(QWidget* control)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        return area->viewport();
    return control;
}

// Offers the data the way given and lets the control take it (the keyboard
// is in the control, its cursor where the test left it).
inline void Paste(QWidget* control, Way way, const Offer& offer)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    QWidget* target = MouseTarget(control);
    const QPoint inside(5, 5);
    switch (way)
    {
    case Way::CTRL_V:
    case Way::MIDDLE_CLICK:
    {
        const QClipboard::Mode mode = way == Way::CTRL_V ? QClipboard::Clipboard : QClipboard::Selection;
        if (offer.Make)
            clipboard->setMimeData(offer.Make(), mode);
        else
            clipboard->clear(mode);
        QCoreApplication::processEvents();
        control->activateWindow();
        control->setFocus(Qt::OtherFocusReason);
        if (way == Way::CTRL_V)
            QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
        else
            QTest::mouseClick(target, Qt::MiddleButton, Qt::NoModifier, inside);
        break;
    }
    case Way::DROP:
    {
        std::unique_ptr<QMimeData> data(offer.Make ? offer.Make() : new QMimeData);
        QDragEnterEvent enter(inside, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            break;
        QDragMoveEvent move(inside, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(inside, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        break;
    }
    }
    QCoreApplication::processEvents();
}

// The longest the control's text has been at any change since this was made,
// each line break counted lineBreakUnits: a paste that is cut before it goes
// in never makes it longer than the limit, not even for a moment.
class LongestText
{
public:
    LongestText(QPlainTextEdit* control, int lineBreakUnits)
    {
        connection_ = QObject::connect(control->document(), &QTextDocument::contentsChange,
                                       [this, control, lineBreakUnits](int, int, int) {
                                           const QString text = control->toPlainText();
                                           const auto breaks = text.count(QLatin1Char('\n'));
                                           const auto length = text.size() + (lineBreakUnits - 1) * breaks;
                                           longest_ = std::max(longest_, static_cast<int>(length));
                                       });
    }
    ~LongestText() { QObject::disconnect(connection_); }
    LongestText(const LongestText&) = delete;
    LongestText& operator=(const LongestText&) = delete;

    int Longest() const { return longest_; }

private:
    QMetaObject::Connection connection_;
    int longest_ = 0;
};

inline std::vector<Way> Ways()
{
    return {Way::CTRL_V, Way::MIDDLE_CLICK, Way::DROP};
}
} // namespace pastetest
