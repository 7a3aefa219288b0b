/*
 * Drives the album editing dialog with real clicks and key presses, then checks the record it
 * hands back. Each fixture test builds a CAlbumDlg from an album and a topic list. It queues a
 * step in the modal script so the step runs once exec() shows the dialog, and afterwards compares
 * Album() with the expected record. The fake user interaction collects each message the dialog
 * shows and replies with answers queued beforehand, so tests check both which questions appear and
 * their order. Topics() mixes real topics, separators and nested group words, so one list covers
 * selection, skipping and short names.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/serviceaddress.h"
#include "modalscript.h"
#include "support/fakeuserinteraction.h"
#include "support/testenvironment.h"
#include "ui/controls/hyperlinkstatic.h"
#include "ui/dialogs/albumdlg.h"

using namespace Qt::StringLiterals;

// What the member edits, for failure messages.
static void PrintTo(const CAlbum& album, std::ostream* out)
{
    *out << "{topic " << album.topicId << " \"" << album.topicName.toStdString() << "\", title \""
         << album.title.toStdString() << "\", description \"" << album.description.toStdString()
         << "\", keywords \"" << album.keywords.toStdString() << "\", private " << album.isPrivate
         << ", orders " << album.allowOrders << "}";
}

namespace {

using Answer = CUserInteraction::Answer;

// The two refusals OkNeedsATopicFirstAndThenATitle expects, in this order.
const QString kNeedsTopic = u"You must choose a topic for this album."_s;
const QString kNeedsTitle = u"You must give your album a title."_s;

// The session's topics as the service sends them: group words before a colon, separators between
// the groups.
CTopicList Topics()
{
    // Rows 2 and 4 are separators with ids 0 and -1 and different letter case, so both id values
    // and both spellings are covered. Row 6 has two colons, to check that only the last one
    // counts.
    return {{3, u"Family: Weddings"_s}, {4, u"Family: Children"_s}, {0, u"SEPARATOR"_s},
            {12, u"Places: Beaches"_s}, {-1, u"separator"_s},       {15, u"Nature"_s},
            {21, u"Art: Film: Noir"_s}};
}

// An existing album on topic 12, which is row 3 of Topics(). The other fields are filled so that
// an unchanged OK can be checked to return every field as it came.
CAlbum EditedAlbum()
{
    CAlbum album;
    album.albumId = 7001;
    album.position = 2;
    album.title = u"Summer 2026"_s;
    album.description = u"Two weeks\non the coast"_s;
    album.keywords = u"sea sand"_s;
    album.topicId = 12;
    album.topicName = u"Beaches"_s;
    album.photoCount = 9;
    album.photosAvailable = 41;
    album.isPrivate = 0;
    album.allowOrders = 1;
    album.views = 120;
    album.sizeK = 2048;
    album.owner = u"walter"_s;
    return album;
}

// Clicks the centre of the row as a user would. Scrolling first keeps the row inside the viewport,
// so the click lands on the visible list. On a missing row the ASSERT ends only this helper, not
// the calling test.
void ClickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Returns -1 when nothing is selected, so "no topic" is told apart from row 0.
int SelectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

class AlbumDlgTest : public AlbrevoTest {
protected:
    // Opens the dialog on the album, lets the step work in it, and returns the result.
    int Run(CAlbumDlg& dialog, std::function<void(CAlbumDlg&)> step)
    {
        // The step is queued before exec(), because exec() blocks until the dialog closes. The
        // steps in these tests end by clicking OK so that exec() can return.
        script.Expect<CAlbumDlg>(std::move(step));
        return dialog.exec();
    }

    // Shared by every test in the fixture: shown collects each message the dialog raises, and
    // AnswerMessage queues the replies in order.
    CFakeUserInteraction seam;
    CModalScript script;
};

} // namespace

// Worked example: for "Art: Film: Noir" the text after the last colon is " Noir"; dropping the
// blank gives "Noir". "Odd:" leaves nothing after the colon, so it gives an empty string, as does
// an empty name.
TEST(ShortTopicNameTest, KeepsWhatFollowsTheLastColonAndItsBlank)
{
    const std::pair<QString, QString> cases[] = {
        {u"Places: Beaches"_s, u"Beaches"_s},
        {u"Art: Film: Noir"_s, u"Noir"_s},
        {u"Nature"_s, u"Nature"_s},
        {u"Odd:"_s, QString()},
        {QString(), QString()},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(ShortTopicName(name), expected) << name.toStdString();
    }
}

TEST_F(AlbumDlgTest, OpensWithTheAlbumAndItsTopic)
{
    CAlbumDlg dialog(EditedAlbum(), Topics());
    QListWidget* list = dialog.TopicList();
    // All seven rows are listed, separators included, so list rows match Topics() indices one to
    // one.
    ASSERT_EQ(list->count(), 7);
    // Separators, in any case, show as dashes.
    EXPECT_EQ(list->item(2)->text(), u"----------------"_s);
    EXPECT_EQ(list->item(4)->text(), u"----------------"_s);
    EXPECT_EQ(list->item(6)->text(), u"Art: Film: Noir"_s);
    // Row 3 is "Places: Beaches" with id 12, the album's topic.
    EXPECT_EQ(SelectedRow(list), 3);
    EXPECT_EQ(dialog.TitleEdit()->text(), u"Summer 2026"_s);
    EXPECT_EQ(dialog.DescriptionEdit()->toPlainText(), u"Two weeks\non the coast"_s);
    EXPECT_EQ(dialog.KeywordsEdit()->text(), u"sea sand"_s);
    EXPECT_TRUE(dialog.PublicButton()->isChecked());
    EXPECT_FALSE(dialog.PrivateButton()->isChecked());
    // The terms link is built from the service address, not from fixed text.
    EXPECT_EQ(dialog.TermsLink()->LinkTarget(), WebSiteUrl() + u"/go?terms"_s);
    EXPECT_TRUE(dialog.OkButton()->isDefault());

    // A topic is preselected only when it is a real one: a new album (topic 0) must not land on a
    // separator row, whose item data is 0 too, and a topic the list lacks selects nothing.
    for (const int topicId : {0, -1, 99}) {
        CAlbum album = EditedAlbum();
        album.topicId = topicId;
        CAlbumDlg other(album, Topics());
        EXPECT_EQ(SelectedRow(other.TopicList()), -1) << topicId;
    }
}

TEST_F(AlbumDlgTest, TheChosenTopicIsInViewInALongList)
{
    CTopicList topics;
    for (int id = 1; id <= 80; ++id) {
        topics.append({id, u"Group %1: Topic %2"_s.arg(id / 10).arg(id)});
    }
    CAlbum album = EditedAlbum();
    album.topicId = 77;
    // Eighty topics make the list taller than its viewport, so row 76 (id 77) is out of sight
    // unless the dialog scrolls to it.
    CAlbumDlg dialog(album, topics);
    dialog.show();
    // The dialog must be shown and exposed first, so the viewport has its real size before
    // visibility is checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = dialog.TopicList();
    ASSERT_EQ(SelectedRow(list), 76);
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(76))));
}

TEST_F(AlbumDlgTest, OkWithoutChangesGivesTheSameRecord)
{
    for (const int isPrivate : {0, 1}) {
        CAlbum album = EditedAlbum();
        album.isPrivate = isPrivate;
        // A CR LF description checks that unedited text comes back byte for byte, line endings
        // included.
        album.description = u"Windows lines\r\nstay as they came"_s;
        CAlbumDlg dialog(album, Topics());
        const int result = Run(dialog, [](CAlbumDlg& shown) { Click(shown.OkButton()); });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.Album(), album);
    }
    // Neither a public nor a private album raises a question when OK is pressed without changes.
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(AlbumDlgTest, ChoosingATopicKeepsTheTopicWordAndSkipsSeparators)
{
    CAlbum album = EditedAlbum();
    CAlbumDlg dialog(album, Topics());
    const int result = Run(dialog, [](CAlbumDlg& shown) {
        ClickRow(shown.TopicList(), 6);
        EXPECT_EQ(shown.Album().topicId, 21);
        EXPECT_EQ(shown.Album().topicName, u"Noir"_s);
        // A separator is refused, and the list shows the topic still chosen.
        for (const int separator : {2, 4}) {
            ClickRow(shown.TopicList(), separator);
            EXPECT_EQ(shown.Album().topicId, 21);
            EXPECT_EQ(SelectedRow(shown.TopicList()), 6);
        }
        // The arrow keys step over separators to the next topic.
        ClickRow(shown.TopicList(), 3);
        // From row 3, Down skips separator row 4 and lands on row 5. Two Ups go from 5 to 3, then
        // skip separator row 2 and land on row 1.
        QTest::keyClick(shown.TopicList(), Qt::Key_Down);
        EXPECT_EQ(SelectedRow(shown.TopicList()), 5);
        QTest::keyClick(shown.TopicList(), Qt::Key_Up);
        QTest::keyClick(shown.TopicList(), Qt::Key_Up);
        EXPECT_EQ(SelectedRow(shown.TopicList()), 1);
        EXPECT_EQ(shown.Album().topicName, u"Children"_s);
        // End lands on row 6, the last row, and Up moves to row 5, "Nature" with id 15, which is
        // the topic OK saves.
        QTest::keyClick(shown.TopicList(), Qt::Key_End);
        QTest::keyClick(shown.TopicList(), Qt::Key_Up);
        Type(shown.TitleEdit(), u"Woods"_s);
        Click(shown.OkButton());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    album.topicId = 15;
    album.topicName = u"Nature"_s;
    album.title = u"Woods"_s;
    EXPECT_EQ(dialog.Album(), album);
}

TEST_F(AlbumDlgTest, PrivateIsConfirmedOnlyWhenItChanges)
{
    struct Case {
        const char* what;
        int wasPrivate;
        // Clicks in order: true = the private button, false = the public one.
        std::vector<bool> clicks;
        std::vector<Answer> answers;
        // The expected final value. The length of answers is also the number of questions that
        // must appear.
        int isPrivate;
    };
    const Case cases[] = {
        {"public, answered No", 0, {true}, {Answer::No}, 0},
        {"public, answered Yes", 0, {true}, {Answer::Yes}, 1},
        {"private, clicked again", 1, {true}, {}, 1},
        {"private, made public", 1, {false}, {}, 0},
        {"private, public, private again answered No", 1, {false, true}, {Answer::No}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The seam is shared by all cases, so its record is cleared for each one. AllAnswersUsed
        // at the end checks that no queued answer was left over.
        seam.shown.clear();
        for (const Answer answer : c.answers) {
            seam.AnswerMessage(answer);
        }
        CAlbum album = EditedAlbum();
        album.isPrivate = c.wasPrivate;
        CAlbumDlg dialog(album, Topics());
        Run(dialog, [&](CAlbumDlg& shown) {
            for (const bool privateButton : c.clicks) {
                Click(privateButton ? shown.PrivateButton() : shown.PublicButton());
            }
            EXPECT_EQ(shown.PrivateButton()->isChecked(), c.isPrivate == 1);
            EXPECT_EQ(shown.PublicButton()->isChecked(), c.isPrivate == 0);
            Click(shown.OkButton());
        });
        EXPECT_EQ(dialog.Album().isPrivate, c.isPrivate);
        EXPECT_EQ(dialog.Album().allowOrders, 1);
        // There is one question per queued answer. A No still counts as asked, and a click that
        // leaves the state as it is asks nothing.
        ASSERT_EQ(seam.shown.size(), c.answers.size());
        for (const auto& question : seam.shown) {
            EXPECT_TRUE(question.text.startsWith(u"Are you sure you want to make this album private?"_s));
            EXPECT_EQ(question.buttons, CUserInteraction::Buttons::YesNo);
            EXPECT_EQ(question.defaultAnswer, Answer::No);
        }
        EXPECT_TRUE(seam.AllAnswersUsed());
    }
}

TEST_F(AlbumDlgTest, OkNeedsATopicFirstAndThenATitle)
{
    // A default CAlbum stands for a new album. Its topic selects no row, so the first OK is
    // refused for the topic.
    CAlbum fresh;
    fresh.allowOrders = 1;
    CAlbumDlg dialog(fresh, Topics());
    // One Ok reply for each of the two refusals expected before the dialog accepts.
    seam.AnswerMessage(Answer::Ok);
    seam.AnswerMessage(Answer::Ok);
    const int result = Run(dialog, [&](CAlbumDlg& shown) {
        // Neither topic nor title: the topic is asked for first.
        Click(shown.OkButton());
        EXPECT_TRUE(shown.isVisible());
        ClickRow(shown.TopicList(), 0);
        // Clearing the title after choosing a topic makes the second OK fail on the title alone.
        Type(shown.TitleEdit(), QString());
        Click(shown.OkButton());
        EXPECT_TRUE(shown.isVisible());
        Type(shown.TitleEdit(), u"Wedding of Anna"_s);
        // Keys typed into the description, so Return inserts a newline there instead of pressing
        // the default OK button, giving "The day\nand the night".
        QTest::keyClicks(shown.DescriptionEdit(), u"The day"_s);
        QTest::keyClick(shown.DescriptionEdit(), Qt::Key_Return);
        QTest::keyClicks(shown.DescriptionEdit(), u"and the night"_s);
        Type(shown.KeywordsEdit(), u"anna"_s);
        Click(shown.OkButton());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(seam.shown.size(), 2u);
    EXPECT_EQ(seam.shown[0].text, kNeedsTopic);
    EXPECT_EQ(seam.shown[1].text, kNeedsTitle);
    for (const auto& message : seam.shown) {
        EXPECT_EQ(message.buttons, CUserInteraction::Buttons::Ok);
    }
    CAlbum expected = fresh;
    // Row 0 gives id 3 and the short name "Weddings".
    expected.topicId = 3;
    expected.topicName = u"Weddings"_s;
    expected.title = u"Wedding of Anna"_s;
    expected.description = u"The day\nand the night"_s;
    expected.keywords = u"anna"_s;
    EXPECT_EQ(dialog.Album(), expected);
}
