/*
 * Checks the capture button's busy mode in a shown window. While busy, the button stays enabled
 * and holds the mouse. A click on it emits clicked and raises a flag, while a press outside is
 * swallowed. Setting it busy again clears the flag, and leaving busy mode disables the button.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "support/testenvironment.h"
#include "ui/controls/capturebutton.h"

using namespace Qt::StringLiterals;

TEST(CaptureButtonTest, BusyHoldsTheMouseAndAClickOnlyRaisesTheFlag)
{
    QWidget window;
    window.resize(300, 120);
    auto* cancel = new CCaptureButton(u"Cancel"_s, &window);
    cancel->setGeometry(200, 80, 80, 26);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    cancel->SetBusy(true);
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_TRUE(cancel->HoldsMouse());
    EXPECT_FALSE(cancel->IsClicked());

    // While it holds the mouse every press reaches the button; one outside it is swallowed.
    QSignalSpy clicks(cancel, &QPushButton::clicked);
    // The offset is relative to the button at (200, 80), so the press lands at window point (50,
    // 40), outside the button.
    QTest::mouseClick(cancel, Qt::LeftButton, {}, QPoint(-150, -40));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(cancel->IsClicked());

    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(cancel->IsClicked());
    // Clicking does not end the hold; only SetBusy(false) releases the mouse.
    EXPECT_TRUE(cancel->HoldsMouse());

    // The next photo starts: the flag is cleared.
    cancel->SetBusy(true);
    EXPECT_FALSE(cancel->IsClicked());

    cancel->SetBusy(false);
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_FALSE(cancel->HoldsMouse());
    EXPECT_FALSE(cancel->IsClicked());
}
