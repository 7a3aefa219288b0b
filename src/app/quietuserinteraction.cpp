/*
 * Implements the seam that answers without a user, plus the global accessor that returns the
 * installed seam or a shared quiet one.
 */
#include "quietuserinteraction.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void PrintLine(const QString& text)
{
    // Flushing makes each line appear at once, even if the process ends right after.
    std::fputs(CQuietUserInteraction::TerminalSafe(text, true).toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace

QString CQuietUserInteraction::TerminalSafe(QString text, bool keepLineBreaks)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (keepLineBreaks && (u == u'\n' || u == u'\t')) {
            continue;
        }
        // C0 controls, DEL and the C1 range 0x80 to 0x9f each become "?", so ESC (0x1b) cannot
        // start a terminal sequence.
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f)) {
            c = u'?';
        }
    }
    return text;
}

CUserInteraction::Answer CQuietUserInteraction::ShowMessage(const QString& text, Icon, Buttons buttons,
                                                            Answer defaultAnswer)
{
    PrintLine(text);
    // An Ok-only message has just one possible answer. Any other set of buttons returns the
    // caller's default.
    if (buttons == Buttons::Ok) {
        return Answer::Ok;
    }
    return defaultAnswer;
}

void CQuietUserInteraction::ShowLinkMessage(const QString& text, const QString& linkText,
                                            const QString& linkTarget)
{
    PrintLine(linkTarget.isEmpty() ? text : text + u"\n"_s + linkText + u": "_s + linkTarget);
}

CUserInteraction::ConnectionChoice CQuietUserInteraction::AskConnectionError()
{
    PrintLine(u"The server could not be contacted."_s);
    return ConnectionChoice::Quit;
}

std::unique_ptr<CProgressWindow> CQuietUserInteraction::OpenProgressWindow(const QString&)
{
    return nullptr;
}

namespace {

CQuietUserInteraction& QuietSeam()
{
    static CQuietUserInteraction seam;
    return seam;
}

CUserInteraction* g_seam = nullptr;

} // namespace

CUserInteraction& UserInteraction()
{
    // With no seam installed, a function-local static quiet seam answers.
    return g_seam ? *g_seam : QuietSeam();
}

CUserInteraction* SetUserInteraction(CUserInteraction* seam)
{
    // Returning the previous seam lets a caller put it back. The pointer is not owned here.
    CUserInteraction* previous = g_seam;
    g_seam = seam;
    return previous;
}
