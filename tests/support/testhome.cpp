/*
 * Points HOME, the XDG config, cache, data and runtime folders into test-home in the build tree,
 * selects Qt's offscreen platform, and sets BROWSER to a command that does nothing.
 */
#include "testhome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

void UseTestHome()
{
    const QByteArray home = ALBREVO_BINARY_DIR "/test-home";
    const QByteArray runtime = home + "/runtime";
    QDir().mkpath(QString::fromUtf8(runtime));
    // Qt warns about an XDG runtime folder that others can access, so only the owner gets access.
    QFile::setPermissions(QString::fromUtf8(runtime),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_CACHE_HOME", home + "/cache");
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A browser that does nothing, should anything get past the recording platform.
    qputenv("BROWSER", "true");
}
