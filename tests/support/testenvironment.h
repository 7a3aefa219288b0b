#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "qtprinters.h"
#include "recordingplatform.h"

class CSettingsStore;
class CNetCache;

// The path of a file under tests/data.
QString TestDataPath(const QString& relative);

// Copies a file of tests/data into a folder and returns the copy's path.
QString CopyTestData(const QString& relative, const QString& folder);

// Whether a program the tests compare against or drive (cjpeg, convert, script, ...) is installed.
// Where it is missing the test skips that part, except under CI (the environment variable CI is set):
// tools/setup installs them all there, so a missing one fails the test.
// Without paths the program is looked for on PATH.
bool ToolAvailable(const QString& program, const QStringList& paths = {});

// A clock the tests move by hand.
struct CFakeClock {
    QDateTime now = QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0));
    std::function<QDateTime()> Function()
    {
        return [this] { return now; };
    }
};

// Every test of the core runs inside its own world: a fresh temporary folder holding the settings
// file, the temporary-files folder, the cache and the desktop, installed as the process's settings
// store, platform and download cache for the test's lifetime. The rest of the process-wide state a
// test may change (the service overrides, the HTTP default time-out and body limit) is saved first
// and restored at the end, also after a failed assertion.
class AlbrevoTest : public ::testing::Test {
protected:
    AlbrevoTest();
    ~AlbrevoTest() override;

    // The root of this test's folder, without a trailing "/".
    QString Root() const { return m_dir.path(); }
    // A new empty folder inside the root.
    QString MakeFolder(const QString& name) const;
    CRecordingPlatform& platform() { return *m_platform; }
    CSettingsStore& settingsStore();

    // The clock of this test's download cache.
    CFakeClock clock;

private:
    QTemporaryDir m_dir;
    CRecordingPlatform* m_platform = nullptr;
    std::unique_ptr<CPlatform> m_previousPlatform;
    std::unique_ptr<CSettingsStore> m_previousSettings;
    std::unique_ptr<CNetCache> m_previousCache;
    std::pair<QString, QString> m_previousOverrides;
    std::chrono::milliseconds m_previousTimeout{};
    qint64 m_previousMaxBody = 0;
};
