/*
 * Writes the backup's HTML report through one QFile: Open creates it, WriteHead,
 * WriteFreeMemberNotice and the album calls (BeginAlbum, WriteAlbumRows, one WritePhotoRow per
 * photo, EndAlbum) append text in the order called, and Close adds the closing tags. Every piece
 * goes through Write, which turns each "\n" into CR LF, encodes UTF-8 and records any short write
 * in m_failed. Close reports that flag, so a caller learns whether the report is complete only
 * once, at the end. HtmlEscape and ReportDateText are free helpers the report uses for member text
 * and the date line.
 */
#include "backupreport.h"

#include <QLocale>

#include "app/textformat.h"

using namespace Qt::StringLiterals;

bool CBackupReport::Open(const QString& path)
{
    m_file.setFileName(path);
    // Opening again resets m_failed from the result of this open alone, so a failure of an earlier
    // report does not carry over.
    m_failed = !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    return !m_failed;
}

void CBackupReport::Write(const QString& text)
{
    // Before a successful Open, or after Close, text is dropped silently; Close then returns false
    // because the file is not open.
    if (!m_file.isOpen()) {
        return;
    }
    QString lines = text;
    lines.replace(u"\n"_s, u"\r\n"_s);
    const QByteArray bytes = lines.toUtf8();
    // A short write marks the report failed, but later writes still go on, so the file may hold
    // text after a gap.
    if (m_file.write(bytes) != bytes.size()) {
        m_failed = true;
    }
}

void CBackupReport::WriteHead(const QDate& today)
{
    Write(u"<html><body><center><strong><big><font face=verdana size=2>Backup of your Velmora Photos</big>"
          u"</strong><br>\n"_s +
          ReportDateText(today) + u"<br><br>\n"_s);
}

void CBackupReport::WriteFreeMemberNotice(const QString& webSite)
{
    Write(
        u"<strong><font color=\"cc0000\">As a Velmora Free Member, you can only back up one album.</strong>\n"
        u"<br>\n"
        u"To back up all your albums (and enjoy other great features like unlimited downloads), upgrade to "
        u"Velmora Unlimited.<br>\n"
        u"<a href=\""_s +
        HtmlEscape(webSite) +
        u"/r/Premium/kvclient\">Find out more about Velmora Unlimited!</a></font></font><br><br>\n"_s);
}

void CBackupReport::BeginAlbum()
{
    Write(u"<table width=620 cellspacing=1 cellpadding=2 border=0 bgcolor=\"#336699\">\n"_s);
}

void CBackupReport::WriteAlbumRows(const CAlbum& album, const QString& albumFolder)
{
    Write(
        FormatText(u"<tr><td colspan=3><font color=white face=verdana size=2><strong>%s</strong><br>%s</font>"
                   u"</td><td colspan=10><font face=verdana color=white size=1>%s</font></td></tr>\n"_s,
                   {HtmlEscape(album.title), HtmlEscape(album.description), HtmlEscape(albumFolder)}));
    Write(u"<tr><td bgcolor=\"#dddddd\"><font face=verdana size=2>Title</font></td><td bgcolor=\"#dddddd\">"
          u"<font face=verdana size=2>Caption</font></td>"
          u"<td bgcolor=\"#dddddd\"><font face=verdana size=2>ID</font></td><td bgcolor=\"#dddddd\">"
          u"<font face=verdana size=2>Path</font></td></tr>"_s);
}

void CBackupReport::WritePhotoRow(const CPhoto& photo, const QString& path)
{
    Write(FormatText(u"<tr><td bgcolor=white><font face=verdana size=1>%s</font></td><td bgcolor=white>"
                     u"<font face=verdana size=1>%s</font></td><td bgcolor=white><font face=verdana size=1>%i"
                     u"</font></td><td bgcolor=white><font face=verdana size=1>%s</font</td></tr>\n"_s,
                     {HtmlEscape(photo.title), HtmlEscape(photo.caption), QString::number(photo.photoId),
                      HtmlEscape(path)}));
}

void CBackupReport::EndAlbum()
{
    Write(u"</table><br><br>\n"_s);
}

bool CBackupReport::Close()
{
    if (!m_file.isOpen()) {
        return false;
    }
    Write(u"</center></body></html>"_s);
    // Flushing before closing makes buffered writes that fail show up in m_failed instead of being
    // lost.
    if (!m_file.flush()) {
        m_failed = true;
    }
    m_file.close();
    // The error is checked after close because closing can still fail to write what remained.
    if (m_file.error() != QFileDevice::NoError) {
        m_failed = true;
    }
    return !m_failed;
}

QString HtmlEscape(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    // toUcs4 joins surrogate pairs, so a character outside the BMP becomes one reference: U+1F600
    // gives "&#128512;", not two references for its halves.
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x80 || c == U'&' || c == U'<' || c == U'>' || c == U'"' || c == U'\'') {
            // Decimal references: "é" (U+00E9) becomes "&#233;", "<" becomes "&#60;".
            escaped += u"&#"_s + QString::number(c) + u';';
        } else {
            escaped += QChar(char16_t(c));
        }
    }
    return escaped;
}

QString ReportDateText(const QDate& date)
{
    // A fixed English (United States) locale keeps the day and month names the same whatever the
    // machine's language is.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, u"dddd, MMMM dd, yyyy"_s);
}
