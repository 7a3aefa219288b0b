// The command-line seam answers for a member who is not there: the Connection Error choice that
// follows the service's own message is only a way out, while one that follows a failed exchange
// ends the command as unreachable.
#include <functional>

#include <gtest/gtest.h>

#include "cli/cliuserinteraction.h"

using namespace Qt::StringLiterals;
using Choice = CUserInteraction::ConnectionChoice;
using Buttons = CUserInteraction::Buttons;

TEST(CliUserInteraction, OnlyTheServicesMessageMakesTheNextChoiceAWayOut)
{
    struct Case {
        const char* name;
        std::function<void(CCliUserInteraction&)> before;
        Choice choice;
    };
    const auto message = [](CCliUserInteraction& seam) {
        seam.ShowMessage(u"refused"_s, CUserInteraction::Icon::Exclamation, Buttons::Ok,
                         CUserInteraction::Answer::Ok);
    };
    const Case cases[] = {
        {"nothing shown", [](CCliUserInteraction&) {}, Choice::Quit},
        {"the service's message", message, Choice::TryAgain},
        {"a question",
         [](CCliUserInteraction& seam) {
             seam.ShowMessage(u"install?"_s, CUserInteraction::Icon::Question, Buttons::YesNo,
                              CUserInteraction::Answer::No);
         },
         Choice::Quit},
        {"a message, then a new exchange",
         [&](CCliUserInteraction& seam) {
             message(seam);
             seam.BeginWaitCursor();
             seam.EndWaitCursor();
         },
         Choice::Quit},
    };
    for (const Case& c : cases) {
        CCliUserInteraction seam;
        c.before(seam);
        EXPECT_EQ(seam.AskConnectionError(), c.choice) << c.name;
        EXPECT_EQ(seam.Unreachable(), c.choice == Choice::Quit) << c.name;
    }
}

TEST(CliUserInteraction, TerminalSafeTextKeepsOnlyWhatATerminalShows)
{
    const QString text = u"Red\x1b[31m\r\x7f\u0081 é€\n\tend"_s;
    EXPECT_EQ(CQuietUserInteraction::TerminalSafe(text), u"Red?[31m??? é€??end"_s);
    EXPECT_EQ(CQuietUserInteraction::TerminalSafe(text, true), u"Red?[31m??? é€\n\tend"_s);
}
