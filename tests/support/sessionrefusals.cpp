/*
 * Routes Qt critical messages of the "albrevo.session" category into the test result. Without an
 * active CExpectedRefusals each one fails the test; with one it is collected instead. Other
 * messages pass on to the previously installed handler.
 */
#include "sessionrefusals.h"

#include <cstring>

#include <gtest/gtest.h>
#include <QtMessageHandler>

namespace {

QtMessageHandler g_previous = nullptr;
// Set by the most recently constructed CExpectedRefusals and cleared by a destructor.
CExpectedRefusals* g_expected = nullptr;

void CheckMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtCriticalMsg && context.category && std::strcmp(context.category, "albrevo.session") == 0) {
        if (g_expected) {
            g_expected->messages.append(text);
            // A collected refusal is not forwarded, so it leaves no log output.
            return;
        }
        ADD_FAILURE() << "refused session operation: " << text.toStdString();
    }
    if (g_previous) {
        g_previous(type, context, text);
    }
}

} // namespace

void InstallSessionRefusalCheck()
{
    // Keeps the earlier handler so messages this check does not consume still reach it.
    g_previous = qInstallMessageHandler(CheckMessage);
}

CExpectedRefusals::CExpectedRefusals()
{
    g_expected = this;
}

CExpectedRefusals::~CExpectedRefusals()
{
    g_expected = nullptr;
}
