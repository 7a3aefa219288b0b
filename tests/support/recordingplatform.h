#pragma once

#include <QString>
#include <QStringList>

#include "platform/platform.h"

// A platform whose folders lie inside one test folder, and which records instead of acting: opened
// urls and started processes are listed, never carried out.
class CRecordingPlatform : public CPlatform {
public:
    explicit CRecordingPlatform(const QString& root);

    int OpenUrl(const QString& urlOrPath) override;
    bool StartProcess(const QString& program, const QStringList& arguments) override;
    QString ProgramPath() const override;
    QString DesktopFolder() const override { return m_root + QStringLiteral("/desktop"); }
    QString SystemTempFolder() const override { return m_root + QStringLiteral("/tmp"); }
    QString CacheFolder() const override { return m_root + QStringLiteral("/cache"); }
    int ScreenColorDepth() const override { return m_depth; }

    QStringList openedUrls;
    struct Started {
        QString program;
        QStringList arguments;
    };
    QList<Started> startedProcesses;
    int openResult = kOpenedOk;
    bool startResult = true;
    int m_depth = 24;
    // Empty: the real program path.
    QString programPath;

private:
    QString m_root;
};
