/*
 * Checks ParseServiceOptions on command lines: values given as separate arguments or after an
 * equals sign, repeated --fault options collected in order, and a refusal with a message for each
 * mistake.
 */
#include <gtest/gtest.h>

#include "service/serviceoptions.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<ServiceOptions> Parse(const QStringList& arguments, QString* error)
{
    // The parser takes the whole argument list with the program name first, so one is prepended.
    return ParseServiceOptions(QStringList{u"velmora-service"_s} + arguments, error);
}

} // namespace

TEST(ServiceOptions, ReadsValuesInBothFormsAndRepeatedFaults)
{
    QString error;
    // The argument after --login-message is taken as its value even though it starts with --, and
    // --port=0 is accepted.
    const std::optional<ServiceOptions> options =
        Parse({u"--port=0"_s, u"--host"_s, u"::1"_s, u"--seed-demo"_s, u"--login-message"_s, u"-- hello"_s,
               u"--fault"_s, u"fault=drop&match=login"_s, u"--fault=fault=stall&ms=5"_s,
               u"--free-photo-limit"_s, u"3"_s},
              &error);
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->port, 0);
    EXPECT_EQ(options->host, u"::1"_s);
    EXPECT_TRUE(options->seedDemo);
    // printPort stays false when it is not given.
    EXPECT_FALSE(options->printPort);
    EXPECT_EQ(options->loginMessage, u"-- hello"_s);
    EXPECT_EQ(options->freePhotoLimit, 3);
    ASSERT_EQ(options->faults.size(), 2);
    EXPECT_EQ(options->faults[0].kind, FaultPlan::Kind::Drop);
    EXPECT_EQ(options->faults[0].match, u"login"_s);
    EXPECT_EQ(options->faults[1].kind, FaultPlan::Kind::Stall);
    EXPECT_EQ(options->faults[1].milliseconds, 5);
}

// More mistakes, with the service's own start-up, are in identification_itest.cpp.
TEST(ServiceOptions, RefusesMistakesWithAMessage)
{
    // Each case pairs a bad command line with part of the expected error: a port with letters, an
    // upload limit below 1024, a value on a plain switch, a stray argument and an empty folder.
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{u"--port"_s, u"80x"_s}, u"--port needs a number from 0 to 65535"_s},
        {{u"--max-upload-bytes"_s, u"10"_s}, u"--max-upload-bytes needs a number from 1024"_s},
        {{u"--seed-demo=1"_s}, u"--seed-demo"_s},
        {{u"stray"_s}, u"stray"_s},
        {{u"--data="_s}, u"--data needs a folder"_s},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(Parse(c.arguments, &error)) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(error.contains(c.message))
            << c.arguments.join(u' ').toStdString() << ": " << error.toStdString();
    }
}
