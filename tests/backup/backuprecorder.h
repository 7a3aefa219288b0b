/*
 * Implements every observer callback by appending its arguments, in call order, to a public list
 * of its own, and counts OnFinished calls, so a test can compare what a backup reported with what
 * it expected. Only transfer lines also call a test-supplied hook, which lets a test act in the
 * middle of a backup.
 */
#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "backup/backupobserver.h"

// Records what a backup showed, in order; a test may act on a report (press Cancel, for instance).
class CBackupRecorder : public CBackupObserver {
public:
    void OnHeadline(const QString& text) override { headlines.append(text); }
    void OnPhotoLine(const QString& text) override { photoLines.append(text); }
    void OnPhotoBar(int position, int count) override { photoBars.append({position, count}); }
    void OnTransferLine(const QString& text) override
    {
        transferLines.append(text);
        // The line is recorded before the hook runs, so the hook already sees it in transferLines;
        // an empty hook is skipped.
        if (onTransferLine) {
            onTransferLine(text);
        }
    }
    void OnTransferBar(int percent) override { transferBars.append(percent); }
    void OnTransferRunning(bool running) override { transferRunning.append(running); }
    void OnFinished() override { ++finished; }

    QStringList headlines;
    QStringList photoLines;
    // Each pair is (position, count) as reported.
    QList<QPair<int, int>> photoBars;
    QStringList transferLines;
    QList<int> transferBars;
    QList<bool> transferRunning;
    int finished = 0;
    std::function<void(const QString&)> onTransferLine;
};
