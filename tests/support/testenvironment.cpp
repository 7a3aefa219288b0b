/*
 * Helpers and a fixture for the core tests. AlbrevoTest saves the process-wide state first, then
 * installs a recording platform, a settings store and a download cache inside a fresh temporary
 * folder. Its destructor puts everything back. The free functions locate and copy test data and
 * check whether external tools are installed.
 */
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/serviceaddress.h"
#include "app/settingsstore.h"
#include "net/httpconnection.h"
#include "net/netcache.h"

QString TestDataPath(const QString& relative)
{
    // The environment variable takes precedence over the source-tree path fixed at build time.
    QString root = qEnvironmentVariable("ALBREVO_TEST_DATA");
    if (root.isEmpty()) {
        root = QStringLiteral(ALBREVO_SOURCE_DIR "/tests/data");
    }
    return root + u'/' + relative;
}

QString CopyTestData(const QString& relative, const QString& folder)
{
    const QString target = folder + u'/' + QFileInfo(relative).fileName();
    // QFile::copy does not overwrite, so an existing target is removed first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(TestDataPath(relative), target)) << relative.toStdString();
    // The copy gets owner read and write, so a test can change or delete it even when the source
    // file is read-only.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

bool ToolAvailable(const QString& program, const QStringList& paths)
{
    if (!QStandardPaths::findExecutable(program, paths).isEmpty()) {
        return true;
    }
    // A missing tool is a failure only when CI is set; elsewhere the caller just skips.
    if (qEnvironmentVariableIsSet("CI")) {
        ADD_FAILURE() << program.toStdString() << " is not installed (tools/setup installs it)";
    }
    return false;
}

AlbrevoTest::AlbrevoTest()
    : m_previousOverrides(ServiceOverrides()), m_previousTimeout(CHttpConnection::DefaultTimeout()),
      m_previousMaxBody(CHttpConnection::DefaultMaxBody())
{
    EXPECT_TRUE(m_dir.isValid());
    // A raw pointer is kept before ownership moves to SetPlatform, so platform() still reaches the
    // installed object.
    auto platform = std::make_unique<CRecordingPlatform>(m_dir.path());
    m_platform = platform.get();
    m_previousPlatform = SetPlatform(std::move(platform));
    m_previousSettings =
        SetSettings(std::make_unique<CSettingsStore>(m_dir.path() + QStringLiteral("/config/settings.conf")));
    m_previousCache =
        SetNetCache(std::make_unique<CNetCache>(CNetCache::DefaultDirectory(), clock.Function()));
}

AlbrevoTest::~AlbrevoTest()
{
    // Restored in the reverse order of installation.
    SetNetCache(std::move(m_previousCache));
    SetSettings(std::move(m_previousSettings));
    SetPlatform(std::move(m_previousPlatform));
    SetServiceOverrides(m_previousOverrides.first, m_previousOverrides.second);
    CHttpConnection::SetDefaultTimeout(m_previousTimeout);
    CHttpConnection::SetDefaultMaxBody(m_previousMaxBody);
}

QString AlbrevoTest::MakeFolder(const QString& name) const
{
    const QString path = m_dir.path() + u'/' + name;
    QDir().mkpath(path);
    return path;
}

CSettingsStore& AlbrevoTest::settingsStore()
{
    return Settings();
}
