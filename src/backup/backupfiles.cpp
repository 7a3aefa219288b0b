#include "backupfiles.h"

#include <QFileInfo>
#include <QSaveFile>

#include "app/helpers.h"
#include "net/httpconnection.h"

using namespace Qt::StringLiterals;

QString ProposedBackupFolder(const QString& userName) {
    return GetDesktopFolder() + u"My Velmora Photos ("_s + userName + u")/"_s;
}

QString WithTrailingSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString AlbumBackupFolder(const QString& folder, int albumId) {
    return FormatText(u"%s%i/"_s, {folder, QString::number(albumId)});
}

QString PhotoBackupPath(const QString& albumFolder, int photoId) {
    return FormatText(u"%s%i.jpg"_s, {albumFolder, QString::number(photoId)});
}

bool BackupPathTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool WritePhotoFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes into a temporary file beside the target (unnamed where the file system allows)
    // and renames it over the target in commit; cancelling or failing removes the temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool IsPictureAnswer(const CHttpConnection& connection) {
    if (!connection.Done() || !connection.Success() || connection.ResponseBody().isEmpty()) {
        return false;
    }
    // An answer from the download cache carries no header: it was judged when it was fetched.
    const QByteArray& header = connection.ResponseHeader();
    if (header.isEmpty()) {
        return true;
    }
    // "http/1.1 200 ok": the status is the second word of the first line.
    const QByteArray statusLine = header.left(header.indexOf('\n'));
    const QList<QByteArray> words = statusLine.simplified().split(' ');
    return words.size() >= 2 && words[0].startsWith("http/") && words[1].size() == 3 &&
           words[1].startsWith('2');
}
