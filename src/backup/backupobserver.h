#pragma once

#include <QString>

// Whoever shows a running backup: the backup dialog, or the progress line of albrevo-cli. The engine
// makes every text itself; the observer only puts it on screen.
class CBackupObserver {
public:
    virtual ~CBackupObserver() = default;

    // The headline: what the backup does and which album it is processing.
    virtual void OnHeadline(const QString& text) = 0;
    // The photo line ("Copying photo ...", at the end "Finished").
    virtual void OnPhotoLine(const QString& text) = 0;
    // The photos bar of the current album: position out of count.
    virtual void OnPhotoBar(int position, int count) = 0;
    // The transfer line: the connection's progress text, at the end "Finished".
    virtual void OnTransferLine(const QString& text) = 0;
    // The transfer bar of the current photo, 0 to 100.
    virtual void OnTransferBar(int percent) = 0;
    // A photo is being transferred (true) or not (false): the Cancel button works only meanwhile.
    virtual void OnTransferRunning(bool running) = 0;
    // The backup has ended, all done or stopped: both bars go to their ends and the member may close
    // the window.
    virtual void OnFinished() = 0;
};
