#pragma once
// The main window's own controls (title bar, toolbar, the editor view's
// container, bottom panel) disabled for as long as the object lives. The
// windows the main window owns stay enabled: a dialog or message box shown
// meanwhile (the video's Stop, a question before the program closes) still
// takes input. Only the controls this object disabled are enabled again.
#include <QtCore/QPointer>

#include <vector>

class QWidget;

class DisabledMainWindowControls
{
public:
    DisabledMainWindowControls();
    ~DisabledMainWindowControls();
    DisabledMainWindowControls(const DisabledMainWindowControls&) = delete;
    DisabledMainWindowControls& operator=(const DisabledMainWindowControls&) = delete;

private:
    std::vector<QPointer<QWidget>> widgets_;
};
