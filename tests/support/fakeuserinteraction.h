#pragma once

#include <deque>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/userinteraction.h"
#include "qtprinters.h"

// A scripted member. Tests queue the answers they expect to be asked for; every question, message
// and dialog is recorded, and a question that was not scripted fails the test.
class CFakeUserInteraction : public CUserInteraction {
public:
    enum class Kind { Message, LinkMessage, ConnectionError, ProxySettings };

    struct Shown {
        Kind kind;
        QString text;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        Answer defaultAnswer = Answer::Ok;
        QString linkText;
        QString linkTarget;
    };

    // What a progress window went through.
    struct ProgressRecord {
        QString caption;
        QStringList statuses;
        QList<int> positions;
        int low = 0;
        int high = 100;
        int checks = 0;
        bool open = true;
    };

    CFakeUserInteraction();
    ~CFakeUserInteraction() override;

    // Scripting: the answers, in the order the questions will come.
    void AnswerMessage(Answer answer);
    void ExpectLinkMessage();
    void AnswerConnectionError(ConnectionChoice choice);
    void AnswerProxySettings(bool ok);
    // The n-th (1-based) check of any progress window reports Cancel once.
    void CancelProgressAtCheck(int check) { m_cancelAtCheck = check; }
    // Called at every check of a progress window, before the cancel decision.
    std::function<void(int check)> onProgressCheck;
    // Called when the Options dialog is shown, as the member would change the proxy settings there.
    std::function<void()> onProxySettings;

    Answer ShowMessage(const QString& text, Icon icon, Buttons buttons, Answer defaultAnswer) override;
    void ShowLinkMessage(const QString& text, const QString& linkText, const QString& linkTarget) override;
    ConnectionChoice AskConnectionError() override;
    bool EditProxySettings() override;
    std::unique_ptr<CProgressWindow> OpenProgressWindow(const QString& caption) override;
    bool IsMainWindowActive() override { return mainWindowActive; }
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void RequestCloseMainWindow() override { ++closeRequests; }
    void RepaintWhileWaiting() override { ++repaintCalls; }

    // Every scripted answer was asked for.
    bool AllAnswersUsed() const { return m_script.empty(); }
    // The kinds shown, in order.
    std::vector<Kind> Kinds() const;
    // The n-th (0-based) thing shown, and the last. Asked for one that was never shown, they fail the
    // test with everything that was shown and give an empty record, so the test goes on to its end.
    const Shown& ShownAt(size_t index) const;
    const Shown& LastShown() const;

    std::vector<Shown> shown;
    std::vector<ProgressRecord> progressWindows;
    bool mainWindowActive = true;
    int closeRequests = 0;
    int waitCursorDepth = 0;
    int waitCursorShows = 0;
    int repaintCalls = 0;

private:
    friend class CFakeProgressWindow;

    struct Scripted {
        Kind kind;
        Answer answer = Answer::Ok;
        ConnectionChoice choice = ConnectionChoice::TryAgain;
        bool ok = true;
    };
    bool TakeScripted(Kind kind, Scripted& out);
    bool OnProgressCheck();

    std::deque<Scripted> m_script;
    CUserInteraction* m_previous = nullptr;
    int m_cancelAtCheck = 0;
    int m_checks = 0;
};
