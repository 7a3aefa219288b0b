#pragma once

#include <QByteArray>
#include <QString>

class CHttpConnection;

// Where a backup puts things, and how a photo's file gets there.

// The folder proposed to the member: "My Velmora Photos (user)/" on his desktop.
QString ProposedBackupFolder(const QString& userName);
// A folder path with its trailing "/".
QString WithTrailingSlash(const QString& folder);
// Whether two folder paths name the same folder: spelled alike but for the trailing "/", or, when
// both exist, the same folder reached through links.
bool SameBackupFolder(const QString& a, const QString& b);
// The folder of one album inside the backup folder (which ends in "/"): "<folder><album ID>/".
QString AlbumBackupFolder(const QString& folder, int albumId);
// The file of one photo inside its album folder: "<album folder><photo ID>.jpg".
QString PhotoBackupPath(const QString& albumFolder, int photoId);

// Whether something (a file, a folder, even a dangling link) is at the path: a backup never replaces
// what it finds. An empty file does not count: it holds no photo.
bool BackupPathTaken(const QString& path);

// Writes a photo's bytes into a file of the same folder that has no name yet (or a temporary one),
// and gives it its path only once every byte was written. A write that fails or is interrupted leaves
// nothing at the path, so that a later backup does not take a truncated file for a finished one. The
// file never replaces one with content at its path. On file systems without hard links (FAT32,
// exFAT) the temporary file is renamed to its path instead, by a rename that refuses to replace.
bool WritePhotoFile(const QString& path, const QByteArray& bytes);

// The calls that give a complete photo file its path, each returning 0, or -1 with errno set, as the
// system calls do: a second name for a file (link), and a rename that fails when the new name is
// taken. Tests put in calls that fail the way file systems without them do.
struct CPhotoNamingCalls {
    int (*link)(const char* existing, const char* newName);
    int (*renameNoReplace)(const char* from, const char* to);
};
// Installs the calls WritePhotoFile uses and returns those in use before.
CPhotoNamingCalls InstallPhotoNamingCalls(const CPhotoNamingCalls& calls);

// Whether a finished exchange brought a picture worth keeping: it succeeded, its body is not empty
// and its status (when it came over the network) is 2xx. An error page must never be kept as a photo.
bool IsPictureAnswer(const CHttpConnection& connection);
