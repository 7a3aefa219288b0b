/*
 * Implements the scripted member. Each question records what was shown, then takes the next
 * scripted step, which must be of the same kind. Progress windows write into records the fake
 * keeps, and their cancel checks are counted across all windows. While an instance lives it is the
 * program's user interaction. Its destructor puts the previous one back and fails the test once
 * for each scripted step never used.
 */
#include "fakeuserinteraction.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The names are used only in failure messages.
const char* KindName(CFakeUserInteraction::Kind kind)
{
    switch (kind) {
    case CFakeUserInteraction::Kind::Message:
        return "message box";
    case CFakeUserInteraction::Kind::LinkMessage:
        return "link message";
    case CFakeUserInteraction::Kind::ConnectionError:
        return "Connection Error dialog";
    case CFakeUserInteraction::Kind::ProxySettings:
        return "Options dialog";
    }
    return "?";
}

} // namespace

class CFakeProgressWindow : public CProgressWindow {
public:
    // The window keeps an index rather than a reference to its record, because progressWindows may
    // move its elements when another window opens.
    CFakeProgressWindow(CFakeUserInteraction& owner, size_t index) : m_owner(owner), m_index(index) {}
    // Destroying the window marks its record closed.
    ~CFakeProgressWindow() override { Record().open = false; }

    void SetStatus(const QString& text) override { Record().statuses.append(text); }
    void SetRange(int low, int high) override
    {
        Record().low = low;
        Record().high = high;
    }
    void SetPosition(int value) override { Record().positions.append(value); }
    bool CheckCancelled() override
    {
        ++Record().checks;
        return m_owner.OnProgressCheck();
    }

private:
    CFakeUserInteraction::ProgressRecord& Record() { return m_owner.progressWindows[m_index]; }

    CFakeUserInteraction& m_owner;
    size_t m_index;
};

CFakeUserInteraction::CFakeUserInteraction()
{
    // Installed as the current interaction; the one it replaced is kept to be restored.
    m_previous = SetUserInteraction(this);
}

CFakeUserInteraction::~CFakeUserInteraction()
{
    SetUserInteraction(m_previous);
    for (const Scripted& left : m_script) {
        ADD_FAILURE() << "the scripted " << KindName(left.kind) << " was never shown";
    }
}

void CFakeUserInteraction::AnswerMessage(Answer answer)
{
    m_script.push_back({Kind::Message, answer});
}

void CFakeUserInteraction::ExpectLinkMessage()
{
    m_script.push_back({Kind::LinkMessage});
}

void CFakeUserInteraction::AnswerConnectionError(ConnectionChoice choice)
{
    Scripted step{Kind::ConnectionError};
    step.choice = choice;
    m_script.push_back(step);
}

void CFakeUserInteraction::AnswerProxySettings(bool ok)
{
    Scripted step{Kind::ProxySettings};
    step.ok = ok;
    m_script.push_back(step);
}

bool CFakeUserInteraction::TakeScripted(Kind kind, Scripted& out)
{
    if (m_script.empty()) {
        // shown.back() is the item the caller has just recorded, so the failure quotes what was
        // shown.
        ADD_FAILURE() << "unexpected " << KindName(kind) << (shown.empty() ? "" : ": ")
                      << (shown.empty() ? "" : shown.back().text.toStdString());
        return false;
    }
    // A step of the wrong kind stays at the front, so later questions keep failing against it
    // until one of its kind comes.
    if (m_script.front().kind != kind) {
        ADD_FAILURE() << "expected a " << KindName(m_script.front().kind) << " but the program showed a "
                      << KindName(kind) << ": " << (shown.empty() ? "" : shown.back().text.toStdString());
        return false;
    }
    out = m_script.front();
    m_script.pop_front();
    return true;
}

CUserInteraction::Answer CFakeUserInteraction::ShowMessage(const QString& text, Icon icon, Buttons buttons,
                                                           Answer defaultAnswer)
{
    shown.push_back({Kind::Message, text, icon, buttons, defaultAnswer});
    Scripted step{};
    // When unscripted or mismatched, the program gets the default answer it offered.
    return TakeScripted(Kind::Message, step) ? step.answer : defaultAnswer;
}

void CFakeUserInteraction::ShowLinkMessage(const QString& text, const QString& linkText,
                                           const QString& linkTarget)
{
    shown.push_back({Kind::LinkMessage, text, Icon::None, Buttons::Ok, Answer::Ok, linkText, linkTarget});
    Scripted step{};
    TakeScripted(Kind::LinkMessage, step);
}

CUserInteraction::ConnectionChoice CFakeUserInteraction::AskConnectionError()
{
    shown.push_back({Kind::ConnectionError, {}});
    Scripted step{};
    // Without a matching step the program gets Quit.
    return TakeScripted(Kind::ConnectionError, step) ? step.choice : ConnectionChoice::Quit;
}

bool CFakeUserInteraction::EditProxySettings()
{
    shown.push_back({Kind::ProxySettings, {}});
    // The hook runs before the answer is taken, so settings it changes are in place when the
    // program goes on.
    if (onProxySettings) {
        onProxySettings();
    }
    Scripted step{};
    return TakeScripted(Kind::ProxySettings, step) && step.ok;
}

std::unique_ptr<CProgressWindow> CFakeUserInteraction::OpenProgressWindow(const QString& caption)
{
    progressWindows.push_back({caption});
    // The window's index is that of the record just added.
    return std::make_unique<CFakeProgressWindow>(*this, progressWindows.size() - 1);
}

void CFakeUserInteraction::BeginWaitCursor()
{
    ++waitCursorDepth;
    ++waitCursorShows;
}

void CFakeUserInteraction::EndWaitCursor()
{
    EXPECT_GT(waitCursorDepth, 0) << "the wait cursor ended more often than it began";
    --waitCursorDepth;
}

std::vector<CFakeUserInteraction::Kind> CFakeUserInteraction::Kinds() const
{
    std::vector<Kind> kinds;
    for (const Shown& item : shown) {
        kinds.push_back(item.kind);
    }
    return kinds;
}

bool CFakeUserInteraction::OnProgressCheck()
{
    // Counted first, so checks are 1-based: with cancel at check 3, checks 1 and 2 go on, 3
    // cancels, and 4 onward go on again. With the default of 0, no check cancels.
    ++m_checks;
    if (onProgressCheck) {
        onProgressCheck(m_checks);
    }
    return m_checks == m_cancelAtCheck;
}

const CFakeUserInteraction::Shown& CFakeUserInteraction::ShownAt(size_t index) const
{
    if (index < shown.size()) {
        return shown[index];
    }
    std::string all;
    for (const Shown& item : shown) {
        all += "\n  " + std::string(KindName(item.kind)) + ": " + item.text.toStdString();
    }
    ADD_FAILURE() << "item " << index << " of what was shown was asked for, but " << shown.size()
                  << " were shown" << (shown.empty() ? "" : ":") << all;
    // A static empty record lets the failing test go on without reading out of range.
    static const Shown nothing{Kind::Message, QString()};
    return nothing;
}

const CFakeUserInteraction::Shown& CFakeUserInteraction::LastShown() const
{
    // With nothing shown this asks for index 0, which fails the test.
    return ShownAt(shown.empty() ? 0 : shown.size() - 1);
}
