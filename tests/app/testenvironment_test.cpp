// The test fixture's promise: whatever process-wide state a test changes is back as it was after the
// test, also when an assertion ended it early.
#include <gtest/gtest.h>

#include "app/serviceaddress.h"
#include "net/httpconnection.h"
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
