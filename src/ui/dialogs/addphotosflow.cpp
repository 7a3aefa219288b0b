/*
 * Runs the adding of photos to an album from start to upload. It checks the album's free space,
 * gets files from the chooser, turns bitmaps into JPEG copies, lets the member edit titles and
 * pictures, then re-encodes and uploads each photo and refreshes the album. Two sets track the
 * temporary files of one run: m_created holds every file this flow made, and m_encoded holds those
 * already written by the JPEG writer, which are uploaded without another pass. The edit dialog
 * calls MakeTempCopy and WriteBack while Run waits in EditPhotos.
 */
#include "addphotosflow.h"

#include <memory>

#include <QFile>
#include <QWidget>

#include "app/programpaths.h"
#include "app/tempfiles.h"
#include "app/serviceaddress.h"
#include "app/userinteraction.h"
#include "community/community.h"
#include "image/imageholder.h"
#include "ui/controls/useraction.h"
#include "ui/dialogs/addmultifiledlg.h"
#include "ui/dialogs/addphotosdlg.h"

using namespace Qt::StringLiterals;

CAddPhotosFlow::CAddPhotosFlow(CCommunity& community, QWidget* parent)
    : QObject(parent), m_community(community), m_parent(parent)
{
}

CAddPhotosFlow::~CAddPhotosFlow() = default;

void CAddPhotosFlow::AddPhotos(int albumId, const QStringList& files)
{
    // Album numbers below 1 are ignored.
    if (albumId < 1) {
        return;
    }
    // A cancelled progress window or an unreadable picture ends the whole run here, before it can
    // reach Qt.
    RunUserAction([&] { Run(albumId, files); });
}

void CAddPhotosFlow::Run(int albumId, const QStringList& files)
{
    // Prepared files are those of this run: a copy an earlier run left behind is, once the member
    // picks it, a file of his own like any other.
    m_created.clear();
    m_encoded.clear();
    // The space comes from the album as the community knows it for the current user name; zero or
    // less means the album is full.
    const int space = m_community.FindAlbum(m_community.UserName(), albumId).photosAvailable;
    if (space < 1) {
        ShowSpaceMessage(space);
        return;
    }
    // Files passed in skip the chooser.
    const QStringList chosen = files.isEmpty() ? ChooseFiles() : files;
    if (chosen.isEmpty()) {
        return;
    }
    CPhotoList photos;
    for (const QString& path : chosen) {
        // The path stays as it is (this file system tells cases apart); only the title and the
        // ending are read without regard to case.
        CPhoto photo;
        photo.photoUrl = path;
        photo.title = GetFileTitle(path).toLower();
        // Only the last four characters decide. "IMG_1.JPG" is kept, while "a.jpeg" ends in "jpeg"
        // and is dropped, like any other ending.
        const QString ending = path.right(4).toLower();
        if (ending == u".jpg"_s) {
            photos.append(photo);
        } else if (ending == u".bmp"_s) {
            // The dialog's edits work on JPEG files only.
            if (PreparePhoto(photo)) {
                photos.append(photo);
            }
        }
    }
    // Counts the photos that survived preparing: with space 3 and 5 photos, 3 - 5 is below zero
    // and nothing is added.
    if (space - photos.size() < 0) {
        ShowSpaceMessage(space);
        return;
    }
    if (!EditPhotos(photos)) {
        // A cancelled edit uploads nothing.
        photos.clear();
    }
    for (CPhoto& photo : photos) {
        const QString before = photo.photoUrl;
        // Every upload is a JPEG our writer made: a plain copy would carry the member's metadata.
        if (!m_encoded.contains(photo.photoUrl)) {
            // A file that fails here is skipped with a message, and the others still upload.
            if (!PreparePhoto(photo)) {
                continue;
            }
            // The temporary copy made for editing is replaced by the new encoding and removed; a
            // file the member picked stays.
            if (IsPrepared(before)) {
                Discard(before);
            }
        }
        m_community.addPhoto(albumId, photo.title, photo.caption, photo.photoUrl, true);
        // Once uploaded, a temporary file of this flow is deleted.
        if (IsPrepared(photo.photoUrl)) {
            Discard(photo.photoUrl);
        }
    }
    // The album list and this album's photos are fetched again only when the list still holds
    // photos.
    if (!photos.isEmpty()) {
        m_community.getAllAlbums(m_community.UserName(), true);
        m_community.getAllPhotos(albumId, true);
        emit AlbumChanged(albumId);
    }
}

void CAddPhotosFlow::ShowSpaceMessage(int space)
{
    QString text = space > 0 ? u"This album only has space for %1 more photo(s).\n\n"_s.arg(space)
                             : u"This album is full and cannot hold more photos.\n\n"_s;
    // Premium members get the plain message; others also get a link to the upgrade page.
    if (m_community.IsPremium()) {
        UserInteraction().ShowMessage(text);
        return;
    }
    text += u"Upgrade to Velmora Unlimited and add more photos to each album!"_s;
    UserInteraction().ShowLinkMessage(text, u"Find out more about Velmora Unlimited!"_s,
                                      WebSiteUrl() + u"/r/Premium/kvphotolimit"_s);
}

QStringList CAddPhotosFlow::ChooseFiles()
{
    // A chooser set in m_chooser replaces the file dialog; m_editor does the same for the edit
    // dialog.
    if (m_chooser) {
        return m_chooser(m_parent);
    }
    CAddMultiFileDlg dialog(m_parent);
    return dialog.Run() ? dialog.SelectedFiles() : QStringList();
}

bool CAddPhotosFlow::EditPhotos(CPhotoList& photos)
{
    if (m_editor) {
        return m_editor(*this, photos, m_parent);
    }
    CAddPhotosDlg dialog(*this, photos, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool CAddPhotosFlow::PreparePhoto(CPhoto& photo)
{
    const CWaitCursor wait;
    const std::unique_ptr<CProgressWindow> progress =
        UserInteraction().OpenProgressWindow(u"Preparing Photo"_s);
    // The progress window may be missing, so every use of it is guarded.
    if (progress) {
        progress->SetStatus(u"Reading photo..."_s);
    }
    CImageHolder holder;
    holder.SetProgress(
        [](void* user, int percent) {
            if (user != nullptr) {
                static_cast<CProgressWindow*>(user)->SetPosition(percent);
            }
            // The callback only moves the bar, and it returns 0 in every case.
            return 0;
        },
        progress.get());
    holder.Load(photo.photoUrl);
    if (progress) {
        progress->SetStatus(u"Preparing photo for upload..."_s);
    }
    const QString target = MakeTempJpegFileName();
    // An empty name means no temporary file could be made; a failed save removes the partial file.
    if (target.isEmpty() || !holder.SaveJpeg(target, kJpegQuality)) {
        if (!target.isEmpty()) {
            QFile::remove(target);
        }
        UserInteraction().ShowMessage(u"The following file could not be read and will not be added: "_s +
                                      photo.photoUrl);
        return false;
    }
    // Marked both made and encoded, so Run uploads this file as it stands and deletes it
    // afterwards.
    m_created.insert(target);
    m_encoded.insert(target);
    photo.photoUrl = target;
    return true;
}

bool CAddPhotosFlow::MakeTempCopy(CPhoto& photo)
{
    // Already a temporary file of this flow, so editing continues in it.
    if (IsPrepared(photo.photoUrl)) {
        return true;
    }
    const QString target = MakeTempJpegFileName();
    if (target.isEmpty()) {
        return false;
    }
    // Into the file just made for us, which is writable whatever the member's file allows.
    QFile source(photo.photoUrl);
    QFile copy(target);
    bool ok = source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly | QIODevice::Truncate);
    while (ok && !source.atEnd()) {
        // Copies in chunks of 1 MiB (1 << 20 bytes); an empty read before the end counts as
        // failure.
        const QByteArray chunk = source.read(1 << 20);
        ok = !chunk.isEmpty() && copy.write(chunk) == chunk.size();
    }
    ok = ok && copy.flush();
    copy.close();
    if (!ok) {
        QFile::remove(target);
        return false;
    }
    // Marked only as made, not encoded, so Run still passes it through the JPEG writer before
    // upload.
    m_created.insert(target);
    photo.photoUrl = target;
    return true;
}

bool CAddPhotosFlow::WriteBack(const CPhoto& photo, CImageHolder& picture)
{
    // Only a file that IsPrepared accepts is overwritten.
    if (!IsPrepared(photo.photoUrl) || !picture.SaveJpeg(photo.photoUrl, kJpegQuality)) {
        return false;
    }
    // Marked encoded so that Run uploads it without another pass.
    m_encoded.insert(photo.photoUrl);
    return true;
}

void CAddPhotosFlow::Discard(const QString& path)
{
    QFile::remove(path);
    m_created.remove(path);
    m_encoded.remove(path);
}
