#pragma once

#include <memory>

#include <QString>

// A progress window that a long operation drives while it keeps the interface alive. Destroying the
// handle closes the window and enables its owner again.
class CProgressWindow {
public:
    virtual ~CProgressWindow() = default;
    virtual void SetStatus(const QString& text) = 0;
    virtual void SetRange(int low, int high) = 0;
    // Dispatches the waiting events first, then moves the bar.
    virtual void SetPosition(int value) = 0;
    // Dispatches the waiting events, then returns whether Cancel was pressed since the last check.
    virtual bool CheckCancelled() = 0;
};

// Everything the core asks of the member goes through this seam: core code never opens a window.
// The desktop client implements it with its dialogs, the command-line front end answers without
// asking, and tests script it.
class CUserInteraction {
public:
    enum class Icon { None, Exclamation, Information, Question, Stop };
    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Answer { Ok, Cancel, Yes, No };
    enum class ConnectionChoice { TryAgain, Quit, ProxySettings };

    virtual ~CUserInteraction() = default;

    // A message box captioned with the application name.
    virtual Answer ShowMessage(const QString& text, Icon icon = Icon::Exclamation,
                               Buttons buttons = Buttons::Ok, Answer defaultAnswer = Answer::Ok) = 0;
    // A message with a link below it, closed with "Done".
    virtual void ShowLinkMessage(const QString& text, const QString& linkText, const QString& linkTarget) = 0;
    // "The server could not be contacted.": Try Again, Quit or Proxy Settings.
    virtual ConnectionChoice AskConnectionError() = 0;
    // The Options dialog, where the member may change the proxy; true when closed with OK.
    virtual bool EditProxySettings() = 0;
    // Opens a progress window owned by the main window; null when none can be shown.
    virtual std::unique_ptr<CProgressWindow> OpenProgressWindow(const QString& caption) = 0;
    // Whether the program's main window is the active window.
    virtual bool IsMainWindowActive() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Asks the main window to close once the running handler has returned; the program then ends.
    virtual void RequestCloseMainWindow() = 0;
    // Called while a blocking exchange waits: lets windows repaint and handles nothing else.
    virtual void RepaintWhileWaiting() = 0;

    // Convenience for the Yes/No questions.
    bool AskYesNo(const QString& text, Icon icon, Answer defaultAnswer)
    {
        return ShowMessage(text, icon, Buttons::YesNo, defaultAnswer) == Answer::Yes;
    }
};

// The seam of this process. Until a front end installs its own, a quiet one answers: messages go to
// the standard error stream and every question takes its safe answer.
CUserInteraction& UserInteraction();
// Installs a seam (not owned) and returns the previous one; nullptr restores the quiet one.
CUserInteraction* SetUserInteraction(CUserInteraction* seam);

// Shows the wait cursor for the lifetime of the guard.
class CWaitCursor {
public:
    CWaitCursor() { UserInteraction().BeginWaitCursor(); }
    ~CWaitCursor() { UserInteraction().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
