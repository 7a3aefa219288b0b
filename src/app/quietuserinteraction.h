#pragma once

#include "userinteraction.h"

// Answers the seam without asking anybody: messages go to the standard error stream, questions take
// their default answer, the Connection Error choice is Quit, and no window is ever shown. The
// command-line front end builds on it; it also stands in until a front end installs its own seam.
class CQuietUserInteraction : public CUserInteraction {
public:
    Answer ShowMessage(const QString& text, Icon icon, Buttons buttons, Answer defaultAnswer) override;
    void ShowLinkMessage(const QString& text, const QString& linkText, const QString& linkTarget) override;
    ConnectionChoice AskConnectionError() override;
    bool EditProxySettings() override { return false; }
    std::unique_ptr<CProgressWindow> OpenProgressWindow(const QString& caption) override;
    bool IsMainWindowActive() override { return false; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void RequestCloseMainWindow() override { m_closeRequested = true; }
    void RepaintWhileWaiting() override {}

    bool CloseRequested() const { return m_closeRequested; }

    // Text from the service made harmless for a terminal: a control character (ESC, CR, a C1
    // control) would move the cursor, recolour or rewrite the member's screen, so it shows as "?".
    // Line breaks and tabs stay where asked, as in a message of several lines.
    static QString TerminalSafe(QString text, bool keepLineBreaks = false);

private:
    bool m_closeRequested = false;
};
