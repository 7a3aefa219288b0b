#include <gtest/gtest.h>

#include "sessionrefusals.h"
#include "testhome.h"

#include <QApplication>

// Entry point for widget tests: the same sequence as the core test main, but with a QApplication,
// so widgets can be created on the offscreen platform.
int main(int argc, char** argv)
{
    UseTestHome();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Albrevo Assistant"));
    ::testing::InitGoogleTest(&argc, argv);
    InstallSessionRefusalCheck();
    return RUN_ALL_TESTS();
}
