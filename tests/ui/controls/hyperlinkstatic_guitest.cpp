/*
 * Drives CHyperlinkStatic through synthetic enter, leave and mouse-click events and checks what
 * each produces: the text colour, the pointing-hand cursor, the tooltip and the underline, the
 * URLs handed to the fake platform, and the messages recorded by the CFakeUserInteraction seam.
 * Each test builds its label in the HyperlinkTest fixture and sets a target before Show when it
 * needs one. When a click is expected to raise a message, the test sets the seam's answer to Ok
 * first. The auto-size test builds its own parents to check which edge stays put as the text
 * changes.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QTest>
#include <QWidget>

#include "support/fakeuserinteraction.h"
#include "support/testenvironment.h"
#include "ui/controls/hyperlinkstatic.h"
#include "ui/controls/uiresources.h"

using namespace Qt::StringLiterals;

namespace {

class HyperlinkTest : public AlbrevoTest {
protected:
    HyperlinkTest()
    {
        window.resize(400, 200);
        // The label is a child of window, so window deletes it, and the raw pointer stays valid
        // for the whole test.
        link = new CHyperlinkStatic(u"Lost your password?"_s, &window);
        link->setGeometry(40, 30, 200, 20);
    }

    void Show()
    {
        window.show();
        // An ASSERT inside a helper only returns from Show itself, so a calling test carries on
        // even if the window never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    static void Hover(QWidget* widget, bool inside)
    {
        if (inside) {
            // sendEvent delivers synchronously, so the hover state can be checked on the next line
            // without a real mouse; all three positions are the same local point (2, 2).
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QCoreApplication::sendEvent(widget, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(widget, &leave);
        }
    }

    // Collects the messages the control raises in shown, each with its text, icon and buttons, so
    // tests can count them and compare them.
    CFakeUserInteraction seam;
    QWidget window;
    CHyperlinkStatic* link;
};

} // namespace

TEST_F(HyperlinkTest, WithoutTargetIsBlackHasNoHandAndIgnoresClicks)
{
    Show();
    // With no target the label stays black and shows no hand, and hovering does not change that.
    EXPECT_EQ(link->TextColor(), QColor(Qt::black));
    EXPECT_NE(link->cursor().shape(), Qt::PointingHandCursor);
    Hover(link, true);
    EXPECT_EQ(link->TextColor(), QColor(Qt::black));
    // A click without a target must not open anything, must not raise a message and must not mark
    // the label visited.
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_TRUE(platform().openedUrls.isEmpty());
    EXPECT_TRUE(seam.shown.empty());
    EXPECT_FALSE(link->IsVisited());
}

TEST_F(HyperlinkTest, ColoursFollowTargetHoverAndVisit)
{
    link->SetLinkTarget(u"http://www.velmora.example/go?password"_s);
    Show();
    // 0x0000EE is the unvisited colour; the tooltip repeats the target and the font is underlined.
    EXPECT_EQ(link->TextColor(), QColor(0x00, 0x00, 0xEE));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->toolTip(), u"http://www.velmora.example/go?password"_s);
    EXPECT_TRUE(link->font().underline());

    Hover(link, true);
    EXPECT_TRUE(link->IsHovering());
    // The hover colour comes from the Highlight role of the active palette, not from a fixed
    // value.
    EXPECT_EQ(link->TextColor(), link->palette().color(QPalette::Active, QPalette::Highlight));
    Hover(link, false);
    EXPECT_FALSE(link->IsHovering());

    // Hover is off again, so after the click the colour checked is the visited one, 0x551A8B,
    // which is also written into the palette's WindowText role.
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(platform().openedUrls, QStringList{u"http://www.velmora.example/go?password"_s});
    EXPECT_TRUE(link->IsVisited());
    EXPECT_EQ(link->TextColor(), QColor(0x55, 0x1A, 0x8B));
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0x55, 0x1A, 0x8B));
    EXPECT_TRUE(seam.shown.empty());

    // Dropping the target drops the hand as well.
    link->SetLinkTarget(QString());
    EXPECT_NE(link->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(HyperlinkTest, ALinkThatIsNoWebAddressIsRefusedWithAReason)
{
    // The target is neither an http nor an https URL, so the click must hand nothing to the
    // platform and must show exactly one message giving the reason.
    link->SetLinkTarget(u"--kiosk=file:///etc/passwd"_s);
    Show();
    seam.AnswerMessage(CUserInteraction::Answer::Ok);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_TRUE(platform().openedUrls.isEmpty());
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(
        seam.shown[0].text,
        u"Unable to open hyperlink:\n\nThe link is not a web address (http or https),\nso it was not opened."_s);
    EXPECT_FALSE(link->IsVisited());
}

TEST_F(HyperlinkTest, FailedOpenShowsTheShellErrorAndClearsVisited)
{
    struct Case {
        int code;
        QString text;
    };
    // Codes 26, 31 and 0 each have their own text; other codes, here 4 and -5, get the Unknown
    // Error text with the number inserted.
    const Case cases[] = {
        {26, u"Unable to open hyperlink:\n\nA sharing violation occurred. "_s},
        {31,
         u"Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension."_s},
        {0, u"Unable to open hyperlink:\n\nThe operating system is out\nof memory or resources."_s},
        {4, u"Unable to open hyperlink:\n\nUnknown Error (4) occurred."_s},
        {-5, u"Unable to open hyperlink:\n\nUnknown Error (-5) occurred."_s},
    };
    link->SetLinkTarget(u"http://www.velmora.example/"_s);
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A link visited before fails now: it is no longer marked visited.
        platform().openResult = CPlatform::kOpenedOk;
        QTest::mouseClick(link, Qt::LeftButton);
        ASSERT_TRUE(link->IsVisited());

        // The next open returns the case's code. shown is cleared so that index 0 holds this
        // case's message, and the Ok answer is set again for it.
        platform().openResult = c.code;
        seam.shown.clear();
        seam.AnswerMessage(CUserInteraction::Answer::Ok);
        QTest::mouseClick(link, Qt::LeftButton);
        ASSERT_EQ(seam.shown.size(), 1u);
        EXPECT_EQ(seam.shown[0].text, c.text);
        EXPECT_EQ(seam.shown[0].icon, CUserInteraction::Icon::Exclamation);
        EXPECT_EQ(seam.shown[0].buttons, CUserInteraction::Buttons::Ok);
        EXPECT_FALSE(link->IsVisited());
        // Once visited is cleared, the label is back to the unvisited colour.
        EXPECT_EQ(link->TextColor(), QColor(0x00, 0x00, 0xEE));
    }
}

TEST_F(HyperlinkTest, AutoSizeKeepsTheSideItIsAlignedTo)
{
    struct Case {
        Qt::Alignment alignment;
        const char* name;
    };
    // Each alignment anchors a different point: centred keeps both centres within a pixel, right
    // keeps the right and top edges, and left keeps the top-left corner.
    const Case cases[] = {
        {Qt::AlignHCenter | Qt::AlignVCenter, "centred"},
        {Qt::AlignRight | Qt::AlignTop, "right"},
        {Qt::AlignLeft | Qt::AlignTop, "left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(500, 200);
        auto* autoLink = new CHyperlinkStatic(u"Create a FREE velmora account!"_s, &parent);
        autoLink->setAlignment(c.alignment);
        // 300 by 30 is larger than the text, so fitting the control to its text visibly changes
        // its size.
        autoLink->setGeometry(50, 40, 300, 30);
        const QRect before = autoLink->geometry();
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

        // Attached: the control is as large as its text, and has kept its anchor.
        const QFontMetrics metrics(autoLink->font());
        EXPECT_EQ(autoLink->size(), metrics.size(0, autoLink->text()));

        for (const QString& text : {u"A much longer text than before for this link"_s, u"Short"_s}) {
            const QRect old = autoLink->geometry();
            autoLink->setText(text);
            autoLink->SetLinkTarget(u"http://www.velmora.example/go?signup"_s);
            const QRect now = autoLink->geometry();
            EXPECT_EQ(now.size(), metrics.size(0, text));
            if (c.alignment & Qt::AlignHCenter) {
                // width / 2 rounds down, so a centred label can move by one pixel; comparing with
                // before as well as with old stops that drift from adding up over the two texts.
                EXPECT_LE(std::abs(now.center().x() - old.center().x()), 1);
                EXPECT_LE(std::abs((now.left() + now.width() / 2) - (before.left() + before.width() / 2)), 1);
                EXPECT_LE(std::abs(now.center().y() - old.center().y()), 1);
            } else if (c.alignment & Qt::AlignRight) {
                EXPECT_EQ(now.right(), before.right());
                EXPECT_EQ(now.top(), before.top());
            } else {
                EXPECT_EQ(now.topLeft(), before.topLeft());
            }
        }
    }
}

TEST_F(HyperlinkTest, AttachingWithoutTextShowsTheTarget)
{
    // This label is built without text, so attaching the target gives it the target as its text
    // and the underline; the fixture's label has its underline switched off before Show.
    auto* bare = new CHyperlinkStatic(&window);
    bare->move(10, 100);
    bare->SetLinkTarget(u"http://www.velmora.example"_s);
    link->SetUnderline(false);
    Show();
    EXPECT_EQ(bare->text(), u"http://www.velmora.example"_s);
    EXPECT_TRUE(bare->font().underline());
    EXPECT_FALSE(link->font().underline());
}
