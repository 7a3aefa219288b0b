/*
 * Checks that every dialog's layout holds up under the desktop font and two larger ones: no text
 * is cut off, no control leaves its window and no two sibling controls overlap. It also tests how
 * CDialogUnits maps units from the font, and that radio buttons of a CTemplateDialog choose only
 * within their own group, using a small two-group dialog. AllDialogs builds each dialog with the
 * longest texts it is given; the parameterized test sets the application font, shows each dialog
 * in turn, runs the two checks on it and then puts the old font back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>

#include "app/stringtable.h"
#include "scriptedsession.h"
#include "support/testenvironment.h"
#include "image/imageholder.h"
#include "ui/dialogs/aboutdlg.h"
#include "ui/dialogs/albumdlg.h"
#include "ui/dialogs/connectionerrordlg.h"
#include "ui/controls/dialogunits.h"
#include "ui/dialogs/introdlg.h"
#include "ui/dialogs/logindlg.h"
#include "ui/dialogs/messagedlg.h"
#include "ui/dialogs/optionsdlg.h"
#include "ui/dialogs/photodlg.h"
#include "ui/controls/progressdlg.h"
#include "ui/dialogs/quicknotedlg.h"

using namespace Qt::StringLiterals;

namespace {

// Every text of a window must show whole: within its control, and every control within the window.
void ExpectNothingClipped(QWidget& window)
{
    // Walks every descendant, not only direct children, so controls inside group boxes are checked
    // too; each is mapped into window coordinates before the bounds check.
    const QRect inside = window.rect();
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // Hidden controls and separate top-level windows are skipped, since their geometry need
        // not lie inside this window.
        if (!control->isVisibleTo(&window) || control->isWindow()) {
            continue;
        }
        const QString name = QString::fromLatin1(control->metaObject()->className());
        const QRect area(control->mapTo(&window, QPoint(0, 0)), control->size());
        EXPECT_TRUE(inside.contains(area)) << window.windowTitle().toStdString() << ": a "
                                           << name.toStdString() << " reaches outside the window";
        const QFontMetrics metrics(control->font());
        QString text;
        bool fits = true;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            text = label->text();
            if (text.isEmpty()) {
                continue;
            }
            // A wrapped label fits when its height for its current width is no more than its
            // height, and also each single word must fit the width, because a word longer than the
            // line cannot wrap.
            if (label->wordWrap()) {
                fits = label->heightForWidth(label->width()) <= label->height();
                for (const QString& word : text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts)) {
                    fits = fits && metrics.horizontalAdvance(word) <= label->width();
                }
            } else {
                // Flags 0 measure the text as one unwrapped block, with line breaks still counted
                // in the height.
                const QSize needed = metrics.size(0, text);
                fits = needed.width() <= label->width() && needed.height() <= label->height();
            }
        } else if (auto* check = qobject_cast<QAbstractButton*>(control);
                   check && (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control))) {
            text = check->text();
            fits = check->sizeHint().width() <= check->width() && metrics.height() <= check->height();
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            text = button->text();
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            // The style's button margin is added to the text width, and 4 pixels of room are
            // required above the font height.
            fits = metrics.horizontalAdvance(text) + margin <= button->width() &&
                   metrics.height() + 4 <= button->height();
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            text = group->title();
            // 16 pixels are allowed for the frame and padding around a group box title.
            fits = metrics.horizontalAdvance(text) + 16 <= group->width();
        } else {
            // Other controls get only the bounds check above.
            continue;
        }
        EXPECT_TRUE(fits) << window.windowTitle().toStdString() << ": \"" << text.toStdString() << "\" ("
                          << name.toStdString() << " " << control->width() << "x" << control->height()
                          << ") is clipped";
    }
}

// No two controls that show something share pixels (a group box or frame holds others and is left out).
void ExpectNoOverlaps(QWidget& window)
{
    // Only direct children are compared, so controls inside a group box are not paired with each
    // other here; each pair is tested once (j starts after i) in parent coordinates.
    std::vector<QWidget*> controls;
    for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isVisibleTo(&window) && !control->isWindow() && !qobject_cast<QGroupBox*>(control) &&
            QString::fromLatin1(control->metaObject()->className()) != u"QFrame"_s) {
            controls.push_back(control);
        }
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << window.windowTitle().toStdString() << ": " << controls[i]->metaObject()->className() << " "
                << controls[i]->objectName().toStdString() << " at " << controls[i]->x() << ","
                << controls[i]->y() << " overlaps " << controls[j]->metaObject()->className() << " at "
                << controls[j]->x() << "," << controls[j]->y();
        }
    }
}

// The dialogs of the program, each with the longest text it is given.
std::vector<std::unique_ptr<QWidget>> AllDialogs(CLoginSession& session)
{
    // The dialogs are owned through QWidget pointers so one loop can show and check them all; the
    // login dialog takes the session by reference, so the session must outlive them.
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.push_back(std::make_unique<COptionsDlg>());
    dialogs.push_back(std::make_unique<CConnectionErrorDlg>());
    dialogs.push_back(std::make_unique<CMessageDlg>(LoadString(ids::NoFavoriteUsers),
                                                    LoadString(ids::EditFavoriteUsers), u"http://x/"_s));
    dialogs.push_back(std::make_unique<CQuickNoteDlg>(
        u"Move photo #12 (A very long title given to a holiday photo) from position 12 to position 3?"_s, 108,
        false));
    dialogs.push_back(std::make_unique<CAboutDlg>());
    dialogs.push_back(std::make_unique<CLoginDlg>(session));
    dialogs.push_back(std::make_unique<CIntroDlg>());
    auto progress = std::make_unique<CProgressDlg>();
    progress->SetCaption(u"Uploading Data"_s);
    progress->SetStatus(u"Uploading Data 1,234,567 of 2,345,678 bytes"_s);
    dialogs.push_back(std::move(progress));
    CAlbum album;
    album.title = u"Summer on the Coast"_s;
    dialogs.push_back(std::make_unique<CAlbumDlg>(
        album, CTopicList{{1, u"People: Family"_s}, {0, u"SEPARATOR"_s}, {5, u"Places: Landscapes"_s}}));
    const CImageHolder noPicture;
    dialogs.push_back(std::make_unique<CPhotoDlg>(CPhoto{}, noPicture));
    return dialogs;
}

// The parameter is the point size NoTextIsClipped sets on the application, with 0 keeping the
// desktop default.
class DialogLayoutTest : public AlbrevoTest, public testing::WithParamInterface<int> {};

// Two radio groups side by side on one dialog, as a dialog with two choices lays them out.
class CTwoChoicesDlg : public CTemplateDialog {
public:
    // Two columns of radio buttons, at x 7 and x 100; the test expects each column to act as its
    // own group.
    CTwoChoicesDlg() : CTemplateDialog(nullptr, u"Choices"_s, 200, 60)
    {
        first = {AddRadioButton(u"Small"_s, 7, 7, 80, 10, true), AddRadioButton(u"Large"_s, 7, 19, 80, 10),
                 AddRadioButton(u"Huge"_s, 7, 31, 80, 10)};
        second = {AddRadioButton(u"Colour"_s, 100, 7, 80, 10, true),
                  AddRadioButton(u"Grey"_s, 100, 19, 80, 10)};
    }
    std::vector<QRadioButton*> first;
    std::vector<QRadioButton*> second;
};

// A click on the button's circle.
void ClickRadio(QRadioButton* button)
{
    // x = 6 aims at the indicator at the button's left, at half its height.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

std::vector<bool> Checked(const std::vector<QRadioButton*>& buttons)
{
    std::vector<bool> checked;
    for (const QRadioButton* button : buttons) {
        checked.push_back(button->isChecked());
    }
    return checked;
}

} // namespace

// BaseX is the average width of the 52 letters, halved with rounding: for a total advance of 312,
// 312 / 26 = 12 and (12 + 1) / 2 = 6. X(4) is one BaseX and Y(8) one BaseY.
TEST(DialogUnitsTest, MapsFromTheFontsCharacterSize)
{
    QFont font(u"Liberation Sans"_s);
    font.setPixelSize(11);
    const CDialogUnits units(font);
    const QFontMetrics metrics(font);
    EXPECT_EQ(units.BaseY(), metrics.height());
    const int letters = metrics.horizontalAdvance(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s);
    EXPECT_EQ(units.BaseX(), (letters / 26 + 1) / 2);
    EXPECT_EQ(units.X(4), units.BaseX());
    EXPECT_EQ(units.Y(8), units.BaseY());
    // Edges are mapped, so two neighbours stay flush.
    const QRect left = units.Rect(7, 7, 50, 14);
    const QRect right = units.Rect(57, 7, 50, 14);
    EXPECT_EQ(left.x() + left.width(), right.x());
    EXPECT_EQ(units.Size(186, 151), QSize(units.X(186), units.Y(151)));
}

TEST(TemplateDialogTest, RadioButtonsChooseWithinTheirOwnGroup)
{
    CTwoChoicesDlg dialog;
    dialog.show();
    // The window must be active for the later key clicks to reach the focused button.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    using Checks = std::vector<bool>;
    ClickRadio(dialog.first[1]);
    ClickRadio(dialog.second[0]);
    EXPECT_EQ(Checked(dialog.first), (Checks{false, true, false}));
    EXPECT_EQ(Checked(dialog.second), (Checks{true, false}));
    // A click on the checked button keeps it checked.
    ClickRadio(dialog.second[0]);
    EXPECT_EQ(Checked(dialog.second), (Checks{true, false}));
    // The arrow keys move the choice within the group and stop at its end.
    dialog.first[1]->setFocus();
    // Down moves the check from the second to the third button of the first group; a second Down
    // on the last one leaves it there, and the second group is untouched throughout.
    QTest::keyClick(dialog.first[1], Qt::Key_Down);
    EXPECT_EQ(Checked(dialog.first), (Checks{false, false, true}));
    QTest::keyClick(dialog.first[2], Qt::Key_Down);
    EXPECT_EQ(Checked(dialog.first), (Checks{false, false, true}));
    EXPECT_EQ(Checked(dialog.second), (Checks{true, false}));
}

TEST_P(DialogLayoutTest, NoTextIsClipped)
{
    // The application font is global, so it is saved here and restored at the end for the tests
    // that follow.
    const QFont before = QApplication::font();
    if (GetParam() != 0) {
        QFont larger(u"Liberation Sans"_s);
        larger.setPointSize(GetParam());
        QApplication::setFont(larger);
    }
    {
        // The inner block makes the dialogs, which live as long as the range-for's temporary
        // vector, go away before the session they refer to.
        CScriptedSession session;
        for (const auto& dialog : AllDialogs(session)) {
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            ExpectNothingClipped(*dialog);
            // The introduction lays its controls over its picture on purpose.
            if (!qobject_cast<CIntroDlg*>(dialog.get())) {
                ExpectNoOverlaps(*dialog);
            }
            // Each dialog is hidden before the next is shown, so only one is on screen at a time.
            dialog->hide();
        }
    }
    QApplication::setFont(before);
}

// 0: the desktop's default font; then larger fonts.
INSTANTIATE_TEST_SUITE_P(Fonts, DialogLayoutTest, testing::Values(0, 11, 14));
