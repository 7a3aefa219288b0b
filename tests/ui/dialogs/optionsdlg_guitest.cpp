/*
 * Exercises the options dialog, which edits the proxy server, port, proxy switch and auto-update
 * flag, and the CleanProxyServer helper it uses on the server name. Each fixture test opens a real
 * COptionsDlg through Run, which hands a step to the modal script before exec so the step runs
 * while the dialog is modal. Every step here ends the dialog itself, by reject or by the OK
 * button. Settings written before Run are what the dialog shows, and settings read after it show
 * what OK stored or Cancel left alone. The fake user interaction records each message shown and
 * gives it a preset answer.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/settingsstore.h"
#include "modalscript.h"
#include "net/netcache.h"
#include "support/fakeuserinteraction.h"
#include "support/testenvironment.h"
#include "ui/dialogs/optionsdlg.h"

using namespace Qt::StringLiterals;

namespace {

// Fixture holding the fake user interaction and the modal script; both live for the whole test, so
// several Run calls in one test share them.
class OptionsDlgTest : public AlbrevoTest {
protected:
    // Opens the dialog, lets the step work in it, and returns the result.
    int Run(const std::function<void(COptionsDlg&)>& step)
    {
        // The dialog is built and the step registered before exec is called, because exec blocks
        // until the step closes the window.
        COptionsDlg dialog;
        script.Expect<COptionsDlg>(step);
        return dialog.exec();
    }

    // Records each message the dialog shows in shown, with its text and icon, and answers it with
    // whatever AnswerMessage set.
    CFakeUserInteraction seam;
    CModalScript script;
};

} // namespace

TEST(CleanProxyServerTest, LowerCaseWithoutSchemeAndWww)
{
    EXPECT_EQ(CleanProxyServer(u"HTTP://WWW.Proxy.Example.COM"_s), u"proxy.example.com"_s);
    EXPECT_EQ(CleanProxyServer(u"Cache.ISP.net"_s), u"cache.isp.net"_s);
    EXPECT_EQ(CleanProxyServer(u"www.proxy.example"_s), u"proxy.example"_s);
    EXPECT_EQ(CleanProxyServer(u"http://10.0.0.1"_s), u"10.0.0.1"_s);
    // An empty name stays empty.
    EXPECT_EQ(CleanProxyServer(QString()), QString());
}

// With no stored settings the dialog shows the defaults: empty server, port 80, proxy off,
// auto-update on, and the server and port fields disabled while the proxy is off.
TEST_F(OptionsDlgTest, OpensWithTheStoredSettingsOrTheirDefaults)
{
    Run([](COptionsDlg& dialog) {
        EXPECT_EQ(dialog.ServerEdit()->text(), QString());
        EXPECT_EQ(dialog.PortEdit()->text(), u"80"_s);
        EXPECT_FALSE(dialog.UseProxyBox()->isChecked());
        EXPECT_TRUE(dialog.AutoUpdateBox()->isChecked());
        EXPECT_FALSE(dialog.ServerEdit()->isEnabled());
        EXPECT_FALSE(dialog.PortEdit()->isEnabled());
        // Clicking "Use proxy server" enables the two fields at once, and disables them again.
        Click(dialog.UseProxyBox());
        EXPECT_TRUE(dialog.ServerEdit()->isEnabled());
        EXPECT_TRUE(dialog.PortEdit()->isEnabled());
        Click(dialog.UseProxyBox());
        EXPECT_FALSE(dialog.ServerEdit()->isEnabled());
        dialog.reject();
    });

    // Second pass: the stored values, including proxy on and auto-update off, must appear in the
    // fields, and the fields start enabled.
    Settings().Write(settings::ProxyServer, u"proxy.example"_s);
    Settings().Write(settings::ProxyPort, u"3128"_s);
    Settings().Write(settings::ProxyUse, 1);
    Settings().Write(settings::AutoUpdate, 0);
    Run([](COptionsDlg& dialog) {
        EXPECT_EQ(dialog.ServerEdit()->text(), u"proxy.example"_s);
        EXPECT_EQ(dialog.PortEdit()->text(), u"3128"_s);
        EXPECT_TRUE(dialog.UseProxyBox()->isChecked());
        EXPECT_FALSE(dialog.AutoUpdateBox()->isChecked());
        EXPECT_TRUE(dialog.ServerEdit()->isEnabled());
        // The port takes digits only.
        Type(dialog.PortEdit(), u"8a0-8"_s);
        // The letter and the minus are refused, so typing 8a0-8 leaves 808 in place of the stored
        // 3128.
        EXPECT_EQ(dialog.PortEdit()->text(), u"808"_s);
        dialog.reject();
    });
    // Cancel wrote nothing.
    EXPECT_EQ(Settings().Read(settings::ProxyPort), u"3128"_s);
}

// OK cleans the typed server the same way CleanProxyServer does before storing it; the port is
// stored as typed, the proxy switch as 1, and auto-update as 0 after its click turned it off.
TEST_F(OptionsDlgTest, OkStoresTheCleanedServer)
{
    const int result = Run([](COptionsDlg& dialog) {
        Click(dialog.UseProxyBox());
        Type(dialog.ServerEdit(), u"HTTP://WWW.Proxy.Example.COM"_s);
        Type(dialog.PortEdit(), u"8080"_s);
        Click(dialog.AutoUpdateBox());
        Click(dialog.OkButton());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Settings().Read(settings::ProxyServer), u"proxy.example.com"_s);
    EXPECT_EQ(Settings().Read(settings::ProxyPort), u"8080"_s);
    EXPECT_EQ(Settings().Read(settings::ProxyUse), 1);
    EXPECT_EQ(Settings().Read(settings::AutoUpdate), 0);
    // A valid form is accepted without any message.
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(OptionsDlgTest, ProxyOnNeedsServerAndPort)
{
    // Two passes, one with the server empty and one with the port empty; either one alone makes OK
    // refuse.
    for (const bool emptyServer : {true, false}) {
        SCOPED_TRACE(emptyServer ? "empty server" : "empty port");
        // The seam is shared by both passes, so its record is cleared first to count one message
        // per pass.
        seam.shown.clear();
        seam.AnswerMessage(CUserInteraction::Answer::Ok);
        const int result = Run([&](COptionsDlg& dialog) {
            Click(dialog.UseProxyBox());
            Type(dialog.ServerEdit(), emptyServer ? QString() : u"proxy"_s);
            Type(dialog.PortEdit(), emptyServer ? u"80"_s : QString());
            Click(dialog.OkButton());
            // Refused: the dialog is still open.
            EXPECT_TRUE(dialog.isVisible());
            dialog.reject();
        });
        EXPECT_EQ(result, QDialog::Rejected);
        // Nothing was stored, so the proxy switch still reads 0.
        EXPECT_EQ(Settings().Read(settings::ProxyUse), 0);
        ASSERT_EQ(seam.shown.size(), 1u);
        EXPECT_EQ(seam.shown[0].text, u"You must specify a proxy server and port."_s);
        EXPECT_EQ(seam.shown[0].icon, CUserInteraction::Icon::Exclamation);
    }
}

// With the proxy switched off, empty server and port fields are accepted and overwrite the stored
// ones.
TEST_F(OptionsDlgTest, ProxyOffAcceptsEmptyFields)
{
    // The proxy starts on, so the single click in the step turns it off.
    Settings().Write(settings::ProxyUse, 1);
    Settings().Write(settings::ProxyServer, u"old.proxy"_s);
    const int result = Run([](COptionsDlg& dialog) {
        Click(dialog.UseProxyBox());
        ASSERT_FALSE(dialog.UseProxyBox()->isChecked());
        dialog.ServerEdit()->clear();
        dialog.PortEdit()->clear();
        Click(dialog.OkButton());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Settings().Read(settings::ProxyUse), 0);
    EXPECT_EQ(Settings().Read(settings::ProxyServer), QString());
    EXPECT_EQ(Settings().Read(settings::ProxyPort), QString());
    EXPECT_TRUE(seam.shown.empty());
}

// Delete cached files removes every cache entry and its file on disk, reports it in an information
// message, and leaves the dialog open.
TEST_F(OptionsDlgTest, DeleteCachedFilesEmptiesTheCacheAndStaysOpen)
{
    ASSERT_TRUE(NetCache().Store(u"pictures.velmora.example/t/1.jpg"_s, QByteArray("jpeg bytes"), 60));
    // The file behind the only entry, checked again after the dialog closes.
    const QString file = NetCache().Entries().begin()->second.filePath;
    ASSERT_TRUE(QFile::exists(file));
    // Answers the information message so the step can go on.
    seam.AnswerMessage(CUserInteraction::Answer::Ok);
    Run([&](COptionsDlg& dialog) {
        Click(dialog.DeleteCacheButton());
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    EXPECT_TRUE(NetCache().Entries().empty());
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].text, u"All cached files have been deleted."_s);
    EXPECT_EQ(seam.shown[0].icon, CUserInteraction::Icon::Information);
}
