#pragma once

#include <QPointer>
#include <QWidget>

#include "app/userinteraction.h"

// The seam answered by the desktop client's own windows: message boxes captioned with the application
// name, the Connection Error, Options and message dialogs, the progress window, the wait cursor and
// the main window's close.
class CUiUserInteraction : public CUserInteraction {
public:
    CUiUserInteraction();
    ~CUiUserInteraction() override;

    void SetMainWindow(QWidget* window) { m_mainWindow = window; }
    QWidget* MainWindow() const { return m_mainWindow; }
    // The window a box or dialog belongs to: the modal dialog in front, else the active window, else
    // the main window.
    QWidget* DialogParent() const;

    Answer ShowMessage(const QString& text, Icon icon, Buttons buttons, Answer defaultAnswer) override;
    void ShowLinkMessage(const QString& text, const QString& linkText, const QString& linkTarget) override;
    ConnectionChoice AskConnectionError() override;
    bool EditProxySettings() override;
    std::unique_ptr<CProgressWindow> OpenProgressWindow(const QString& caption) override;
    bool IsMainWindowActive() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void RequestCloseMainWindow() override;
    // Delivers the pending layout and update requests of every window, and nothing else: no input,
    // timer, socket or queued call runs inside a blocking exchange.
    void RepaintWhileWaiting() override;

private:
    QPointer<QWidget> m_mainWindow;
    int m_waitCursorDepth = 0;
};
