/*
 * Exercises four small dialogs: the connection error dialog and how its exec result maps to a
 * choice, the message dialog and its layout for long texts, the quick note with its
 * don't-show-again flag kept in the settings, and the about dialog's build text and links. Each
 * dialog runs through exec with a step registered on the modal script, and the step closes the
 * window by a button, a key or accept. The quick-note tests read the stored flag through
 * QuickNoteHidden, and the about test points the service address at a local override and reads the
 * URL the platform was asked to open.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/serviceaddress.h"
#include "app/settingsstore.h"
#include "modalscript.h"
#include "support/testenvironment.h"
#include "ui/dialogs/aboutdlg.h"
#include "ui/dialogs/connectionerrordlg.h"
#include "ui/controls/hyperlinkstatic.h"
#include "ui/dialogs/messagedlg.h"
#include "ui/dialogs/quicknotedlg.h"

using namespace Qt::StringLiterals;

namespace {

// Fixture giving each test a modal script; its shown list tells whether a window was opened.
class SmallDialogsTest : public AlbrevoTest {
protected:
    CModalScript script;
};

// Reads the hidden flag for a quick note number from the quick notes section of the settings; a
// flag never written reads as 0.
int QuickNoteHidden(int number)
{
    return Settings().ReadInt(QString::fromUtf16(settings::QuickNotesSection),
                              settings::QuickNoteValue(number), 0);
}

} // namespace

// Each of the three buttons ends exec with its own code, and ChoiceOf maps that code back to the
// choice; the proxy settings button uses the dialog's own kProxySettings code, not a standard
// QDialog result.
TEST_F(SmallDialogsTest, ConnectionErrorHasThreeResults)
{
    using Choice = CUserInteraction::ConnectionChoice;
    struct Case {
        // Member function pointers are kept as std::function so each case can call its button
        // getter on the dialog that is shown.
        std::function<QPushButton*(CConnectionErrorDlg&)> button;
        int result;
        Choice choice;
    };
    const Case cases[] = {
        {&CConnectionErrorDlg::TryAgainButton, QDialog::Accepted, Choice::TryAgain},
        {&CConnectionErrorDlg::QuitButton, QDialog::Rejected, Choice::Quit},
        {&CConnectionErrorDlg::ProxySettingsButton, CConnectionErrorDlg::kProxySettings,
         Choice::ProxySettings},
    };
    for (const Case& c : cases) {
        CConnectionErrorDlg dialog;
        script.Expect<CConnectionErrorDlg>([&](CConnectionErrorDlg& shown) {
            // Try again is the default button in every case.
            EXPECT_TRUE(shown.TryAgainButton()->isDefault());
            Click(c.button(shown));
        });
        const int result = dialog.exec();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(CConnectionErrorDlg::ChoiceOf(result), c.choice);
    }
    // Escape is the Quit button.
    CConnectionErrorDlg dialog;
    // Then queues a step for the next modal window of any type, taking it as a plain QDialog.
    script.Then([](QDialog& shown) { QTest::keyClick(&shown, Qt::Key_Escape); });
    // Escape rejects the dialog, and that result maps to Quit just as the Quit button's does.
    EXPECT_EQ(CConnectionErrorDlg::ChoiceOf(dialog.exec()), CUserInteraction::ConnectionChoice::Quit);
}

TEST_F(SmallDialogsTest, MessageDialogShowsTextAndLinkAndGrowsForLongTexts)
{
    CMessageDlg shortMessage(u"Welcome back!"_s, u"See what is new"_s, u"http://www.velmora.example/new"_s);
    script.Expect<CMessageDlg>([](CMessageDlg& shown) {
        EXPECT_EQ(shown.windowTitle(), u"Message"_s);
        EXPECT_EQ(shown.MessageText()->text(), u"Welcome back!"_s);
        EXPECT_EQ(shown.Link()->text(), u"See what is new"_s);
        EXPECT_EQ(shown.Link()->LinkTarget(), u"http://www.velmora.example/new"_s);
        Click(shown.DoneButton());
    });
    EXPECT_EQ(shortMessage.exec(), QDialog::Accepted);

    // Two copies of a long paragraph, so the text wraps over several lines at the dialog's width.
    const QString longText =
        u"You do not have any favorite users.  You can add favorite users as you browse the "
        u"Velmora Community or by clicking the link below.  Changes to your favorite users "
        u"will not be visible until the next time you start this program. "_s.repeated(2);
    CMessageDlg longMessage(longText, u"View/Edit your favorite users"_s, u"http://x/go?favoriteUsers"_s);
    // The dialog is already taller before any exec, so it sizes itself to the text when it is
    // built.
    EXPECT_GT(longMessage.height(), shortMessage.height());
    QLabel* text = longMessage.MessageText();
    // The label is at least as tall as the wrapped text needs at the label's present width.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    // The link and the button moved below the text.
    EXPECT_GT(longMessage.Link()->y(), text->geometry().bottom());
    EXPECT_GT(longMessage.DoneButton()->y(), text->geometry().bottom());
    // The button still ends inside the dialog.
    EXPECT_LE(longMessage.DoneButton()->geometry().bottom(), longMessage.height());
}

TEST_F(SmallDialogsTest, HiddenQuickNoteReturnsOkWithoutAWindow)
{
    // Marks note 108 hidden by writing its flag straight into the settings.
    Settings().WriteInt(u"QuickNotesToHide"_s, u"Hide_Quicknote_108"_s, 1);
    CQuickNoteDlg note(u"Move photo #1?"_s, 108, false);
    EXPECT_EQ(note.ShowQuickNote(), QDialog::Accepted);
    // ShowQuickNote returns Accepted at once, and the script saw no window.
    EXPECT_TRUE(script.shown.isEmpty());
}

TEST_F(SmallDialogsTest, QuickNoteIsHiddenOnlyByOkWithTheBoxChecked)
{
    struct Case {
        bool check;
        bool ok;
        int hiddenAfter;
    };
    // The case order matters: only the last case, box checked and OK, sets the flag, and once set
    // the note would be skipped without a window in any later case.
    const Case cases[] = {{true, false, 0}, {false, true, 0}, {true, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "check " << c.check << " ok " << c.ok);
        CQuickNoteDlg note(u"Move photo #2 (Beach) from position 2 to position 1?"_s, 108, false);
        script.Expect<CQuickNoteDlg>([&](CQuickNoteDlg& shown) {
            EXPECT_TRUE(shown.CancelButton()->isVisible());
            if (c.check) {
                Click(shown.DontShowAgainBox());
            }
            Click(c.ok ? shown.OkButton() : shown.CancelButton());
        });
        // Cancel gives Rejected and stores nothing even with the box checked.
        EXPECT_EQ(note.ShowQuickNote(), c.ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(QuickNoteHidden(108), c.hiddenAfter);
    }
}

TEST_F(SmallDialogsTest, QuickNoteWithoutTextShowsItsNumbersString)
{
    // With empty text the note takes the string kept for its number, here Move photo; true as the
    // third argument hides Cancel, where false in the test above kept it visible.
    CQuickNoteDlg note(QString(), 108, true);
    EXPECT_EQ(note.NoteText(), u"Move photo"_s);
    script.Expect<CQuickNoteDlg>([](CQuickNoteDlg& shown) {
        EXPECT_FALSE(shown.CancelButton()->isVisible());
        bool textShown = false;
        // The text is looked for among all labels of the dialog.
        for (const QLabel* label : shown.findChildren<QLabel*>()) {
            textShown = textShown || label->text() == u"Move photo"_s;
        }
        EXPECT_TRUE(textShown);
        Click(shown.OkButton());
    });
    EXPECT_EQ(note.ShowQuickNote(), QDialog::Accepted);
    // OK without the box checked leaves the note to be shown next time.
    EXPECT_EQ(QuickNoteHidden(108), 0);
}

TEST_F(SmallDialogsTest, AboutShowsBuildAndLinksToTheWebSite)
{
    // The second override sets the web site to a local address, from which both links are derived:
    // the site itself and the site with /go?support.
    SetServiceOverrides(QString(), u"http://127.0.0.1:8123"_s);
    CAboutDlg about;
    EXPECT_EQ(about.BuildText()->text(), u"Built on 8/28/2002, version 1.0.0.3895"_s);
    EXPECT_EQ(about.WebLink()->LinkTarget(), u"http://127.0.0.1:8123"_s);
    EXPECT_EQ(about.SupportLink()->LinkTarget(), u"http://127.0.0.1:8123/go?support"_s);
    script.Expect<CAboutDlg>([&](CAboutDlg& shown) {
        // Attached without a text of their own, the links show their targets.
        EXPECT_EQ(shown.WebLink()->text(), u"http://127.0.0.1:8123"_s);
        // The click opens no browser here; the URL is recorded in platform().openedUrls and
        // checked after exec.
        QTest::mouseClick(shown.SupportLink(), Qt::LeftButton);
        shown.accept();
    });
    about.exec();
    EXPECT_EQ(platform().openedUrls, QStringList{u"http://127.0.0.1:8123/go?support"_s});
    // Clears the overrides so later tests do not see this address.
    SetServiceOverrides(QString(), QString());
}
