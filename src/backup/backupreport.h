#pragma once

#include <QDate>
#include <QFile>
#include <QString>

#include "community/album.h"
#include "community/photo.h"

// The HTML report of a backup: a head with the date, the free-member notice, then one table per album
// listing each photo with the path of its file. It is a text file: every line break is written as
// CR LF. Titles, captions, descriptions and paths come from the member and the service, so they are
// escaped: a title holding markup must show as text, never run in the member's browser.
class CBackupReport {
public:
    static constexpr const char16_t* kFileName = u"My Velmora Photos Report.html";

    CBackupReport() = default;
    CBackupReport(const CBackupReport&) = delete;
    CBackupReport& operator=(const CBackupReport&) = delete;

    // Creates or truncates the report; false when it cannot be created.
    bool Open(const QString& path);
    bool IsOpen() const { return m_file.isOpen(); }
    QString Path() const { return m_file.fileName(); }

    // The head: the heading and today's date.
    void WriteHead(const QDate& today);
    // The notice for members without the paid membership, with its link to the web site.
    void WriteFreeMemberNotice(const QString& webSite);
    // An album's table: its start, the album row and the column heads, its photo rows, its end.
    void BeginAlbum();
    void WriteAlbumRows(const CAlbum& album, const QString& albumFolder);
    void WritePhotoRow(const CPhoto& photo, const QString& path);
    void EndAlbum();
    // Writes the closing tags and closes the file. False when any part of the report could not be
    // written (or the report was never created).
    bool Close();

private:
    void Write(const QString& text);

    QFile m_file;
    bool m_failed = false;
};

// Text made safe for the report: the characters that mean something in HTML, and every character
// outside ASCII, become character references, so the report reads the same whatever encoding the
// browser guesses for it.
QString HtmlEscape(const QString& text);

// The report's date line: "Monday, June 01, 2026" (English names, day of the month with two digits).
QString ReportDateText(const QDate& date);
