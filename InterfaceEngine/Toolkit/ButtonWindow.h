#pragma once
// The window of an owner-drawn button. It owns the button's record and hands
// every event to ButtonCreator::ButtonWindowProcedure; when the window goes,
// the record leaves its group and is deleted.
#include <QtWidgets/QWidget>

#include <memory>

struct ButtonInfo;

class ButtonWindow : public QWidget
{
public:
    ButtonWindow(QWidget* parent, Qt::WindowFlags flags, std::unique_ptr<ButtonInfo> info);
    ~ButtonWindow() override;

    ButtonInfo* GetButtonInfo() const { return info_.get(); }

protected:
    bool event(QEvent* event) override;

private:
    std::unique_ptr<ButtonInfo> info_;
};
