#pragma once

#include "app/quietuserinteraction.h"

// The command-line front end's member: nobody is asked anything. Messages go to the standard error
// stream; a request that cannot be sent answers Quit at once, so a command never loops and can tell
// an unreachable service from a refusal. Upload progress goes to the standard error stream when that
// is a terminal.
class CCliUserInteraction : public CQuietUserInteraction {
public:
    CCliUserInteraction();

    Answer ShowMessage(const QString& text, Icon icon, Buttons buttons, Answer defaultAnswer) override;
    void ShowLinkMessage(const QString& text, const QString& linkText, const QString& linkTarget) override;
    ConnectionChoice AskConnectionError() override;
    // A new exchange begins: a message shown before it is not the one the choice follows.
    void BeginWaitCursor() override { m_messageJustShown = false; }
    std::unique_ptr<CProgressWindow> OpenProgressWindow(const QString& caption) override;
    // Progress windows show only while the "main window" is active: here, while stderr is a terminal.
    bool IsMainWindowActive() override { return m_progressToTerminal; }

    // A request could not be sent.
    bool Unreachable() const { return m_unreachable; }

    // Answer questions with Yes instead of their default (for example "--yes").
    void SetAnswerYes(bool yes) { m_answerYes = yes; }

private:
    bool m_progressToTerminal = false;
    bool m_unreachable = false;
    bool m_messageJustShown = false;
    bool m_answerYes = false;
};
