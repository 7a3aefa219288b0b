// The test fixtures' promises: whatever process-wide state a test changes is back as it was after the
// test, also when an assertion ended it early; a test that looks for more than was shown fails with
// what was shown instead of ending the test program; a tool missing under CI fails the test.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "app/serviceaddress.h"
#include "net/httpconnection.h"
#include "support/fakeuserinteraction.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct EndsEarly : AlbrevoTest {
    void TestBody() override
    {
        SetServiceOverrides(u"127.0.0.1:1"_s, u"http://127.0.0.1:1"_s);
        CHttpConnection::SetDefaultTimeout(1ms);
        CHttpConnection::SetDefaultMaxBody(3);
        // Where a failed assertion would leave the test.
    }
};

} // namespace

TEST(AlbrevoTestFixture, RestoresTheServiceOverridesAndHttpDefaults)
{
    SetServiceOverrides(u"before:80"_s, u"http://before"_s);
    const auto timeout = CHttpConnection::DefaultTimeout();
    const qint64 maxBody = CHttpConnection::DefaultMaxBody();
    {
        EndsEarly test;
        test.TestBody();
    }
    EXPECT_EQ(ServiceOverrides(), std::make_pair(u"before:80"_s, u"http://before"_s));
    EXPECT_EQ(CHttpConnection::DefaultTimeout(), timeout);
    EXPECT_EQ(CHttpConnection::DefaultMaxBody(), maxBody);
    SetServiceOverrides({}, {});
}

TEST(FakeUserInteraction, LookingPastWhatWasShownFailsTheTestWithWhatWasShown)
{
    CFakeUserInteraction seam;
    seam.AnswerMessage(CUserInteraction::Answer::Ok);
    seam.ShowMessage(u"Welcome back"_s, CUserInteraction::Icon::Information, CUserInteraction::Buttons::Ok,
                     CUserInteraction::Answer::Ok);
    EXPECT_EQ(seam.LastShown().text, u"Welcome back"_s);
    EXPECT_NONFATAL_FAILURE(seam.ShownAt(1), "message box: Welcome back");
    CFakeUserInteraction silent;
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(silent.LastShown().text.isEmpty()), "0 were shown");
}

TEST(ToolAvailable, AMissingToolFailsUnderCiAndOnlySkipsElsewhere)
{
    const QByteArray previous = qgetenv("CI");
    const bool wasSet = qEnvironmentVariableIsSet("CI");
    qunsetenv("CI");
    EXPECT_FALSE(ToolAvailable(u"albrevo-no-such-tool"_s));
    qputenv("CI", "true");
    EXPECT_NONFATAL_FAILURE(ToolAvailable(u"albrevo-no-such-tool"_s),
                            "albrevo-no-such-tool is not installed");
    EXPECT_TRUE(ToolAvailable(u"sh"_s));
    if (wasSet) {
        qputenv("CI", previous);
    } else {
        qunsetenv("CI");
    }
}
