/*
 * Entry point for tests without widgets. The environment is redirected before QCoreApplication
 * reads it, and the organization and application names that Qt's settings and standard paths use
 * are set before any test runs.
 */
#include <gtest/gtest.h>

#include "sessionrefusals.h"
#include "testhome.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // This must come before the application object, which reads the platform and paths from the
    // environment.
    UseTestHome();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Albrevo Assistant"));
    ::testing::InitGoogleTest(&argc, argv);
    InstallSessionRefusalCheck();
    return RUN_ALL_TESTS();
}
