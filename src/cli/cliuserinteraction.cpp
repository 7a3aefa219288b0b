/*
 * Adapts the quiet interaction for the command line. Messages and choices fall through to
 * CQuietUserInteraction, while m_messageJustShown ties a plain service message to the
 * AskConnectionError that follows it. That choice is answered with TryAgain and not counted as an
 * unreachable service. A connection choice with no such message before it sets m_unreachable.
 * Progress windows exist only when stderr was a terminal at construction; they redraw the status
 * line in place and never cancel.
 */
#include "cliuserinteraction.h"

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A progress line on the terminal, rewritten in place.
class CTerminalProgress : public CProgressWindow {
public:
    ~CTerminalProgress() override
    {
        if (m_shown) {
            std::fputc('\n', stderr);
        }
    }
    void SetStatus(const QString& text) override
    {
        m_status = text;
        Draw();
    }
    // Range and position are stored, but Draw shows only the status text.
    void SetRange(int low, int high) override
    {
        m_low = low;
        m_high = high;
    }
    void SetPosition(int value) override { m_position = value; }
    // Always false, so an exchange is never cancelled from this window.
    bool CheckCancelled() override { return false; }

private:
    void Draw()
    {
        // "\r" returns to the start of the line and ESC [K clears it, so a shorter status leaves
        // no characters of the longer one behind.
        std::fprintf(stderr, "\r\033[K%s", m_status.toLocal8Bit().constData());
        std::fflush(stderr);
        m_shown = true;
    }

    QString m_status;
    int m_low = 0;
    int m_high = 100;
    int m_position = 0;
    bool m_shown = false;
};

} // namespace

CCliUserInteraction::CCliUserInteraction() : m_progressToTerminal(::isatty(STDERR_FILENO) != 0) {}

CUserInteraction::Answer CCliUserInteraction::ShowMessage(const QString& text, Icon icon, Buttons buttons,
                                                          Answer defaultAnswer)
{
    // Only a message of the service is followed by the Connection Error choice; a question is not.
    m_messageJustShown = buttons == Buttons::Ok;
    const Answer answer = CQuietUserInteraction::ShowMessage(text, icon, buttons, defaultAnswer);
    // The base is called first, so the question is still printed; --yes only replaces the answer
    // to a Yes/No question.
    if (buttons == Buttons::YesNo && m_answerYes) {
        return Answer::Yes;
    }
    return answer;
}

void CCliUserInteraction::ShowLinkMessage(const QString& text, const QString& linkText,
                                          const QString& linkTarget)
{
    m_messageJustShown = false;
    CQuietUserInteraction::ShowLinkMessage(text, linkText, linkTarget);
}

CUserInteraction::ConnectionChoice CCliUserInteraction::AskConnectionError()
{
    // After the service's error message the choice only offers a way out; nothing is retried.
    if (m_messageJustShown) {
        m_messageJustShown = false;
        // In ReportError's switch TryAgain does nothing more, so the failure stands as already
        // reported; the flag is cleared so that a later choice is judged afresh.
        return ConnectionChoice::TryAgain;
    }
    m_unreachable = true;
    return CQuietUserInteraction::AskConnectionError();
}

std::unique_ptr<CProgressWindow> CCliUserInteraction::OpenProgressWindow(const QString&)
{
    if (!m_progressToTerminal) {
        // Callers get no window at all when stderr is not a terminal.
        return nullptr;
    }
    return std::make_unique<CTerminalProgress>();
}
