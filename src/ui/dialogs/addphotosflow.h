#pragma once

#include <functional>

#include <QObject>
#include <QSet>
#include <QStringList>

#include "community/photo.h"

class QWidget;
class CCommunity;
class CImageHolder;

// Adding photos to one of the member's albums: the album's free space, the choice of files with a
// preview, a temporary JPEG of each, titles, captions and edits in the Add Photos dialog, and the
// uploads. The member's own files are never changed: every edit and every upload works on a
// temporary copy that this run of the flow created.
class CAddPhotosFlow : public QObject {
    Q_OBJECT

public:
    // Asks the member for files; an empty list means Cancel.
    using FileChooser = std::function<QStringList(QWidget* parent)>;
    // Runs the Add Photos dialog on the list; false means Cancel.
    using PhotosEditor = std::function<bool(CAddPhotosFlow& flow, CPhotoList& photos, QWidget* parent)>;

    static constexpr int kJpegQuality = 75;

    CAddPhotosFlow(CCommunity& community, QWidget* parent);
    ~CAddPhotosFlow() override;

    // The whole flow for an album (IDs below 1 do nothing). Empty files: the file dialog asks; else
    // the given files stand for the member's choice (files dropped from the desktop).
    void AddPhotos(int albumId, const QStringList& files = {});

    // Writes the photo as a temporary JPEG of this run and points the record at it; false (after
    // telling the member) when the JPEG could not be written. A picture that cannot be read
    // abandons the user action.
    bool PreparePhoto(CPhoto& photo);
    // Before an edit: a photo that is not a temporary file of this run is copied to one, and the
    // record points at the copy. False when the copy could not be made.
    bool MakeTempCopy(CPhoto& photo);
    // Writes an edited picture back over the photo's temporary file (made by MakeTempCopy).
    bool WriteBack(const CPhoto& photo, CImageHolder& picture);
    // Whether the path is a temporary file that this run of the flow created.
    bool IsPrepared(const QString& path) const { return m_created.contains(path); }

    // Tests script the member's choices through these; empty hooks show the real dialogs.
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    void SetPhotosEditor(PhotosEditor editor) { m_editor = std::move(editor); }

signals:
    // Photos were uploaded and the album's photos fetched again: show the album with its last photo
    // selected, and refresh the album list's counts.
    void AlbumChanged(int albumId);

private:
    void Run(int albumId, const QStringList& files);
    void ShowSpaceMessage(int space);
    QStringList ChooseFiles();
    bool EditPhotos(CPhotoList& photos);
    // Removes a temporary file of this run.
    void Discard(const QString& path);

    CCommunity& m_community;
    QWidget* m_parent;
    FileChooser m_chooser;
    PhotosEditor m_editor;
    // The temporary files this run created, and those of them our JPEG writer wrote (a plain copy
    // still carries everything of the member's file, its metadata too).
    QSet<QString> m_created;
    QSet<QString> m_encoded;
};
