#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "community/album.h"

class QMimeData;
class CAddPhotosFlow;
class CCommunity;
class CHttpNotifyReceiver;
class CImageButton;
class CSlideStripView;
class CSlideWnd;

// The lower left pane: the photos of the album the albums pane selected, as a grid of thumbnails.
// Here the member selects a photo (the photo pane then shows it), reorders the photos of his own
// albums by dragging, drags a photo onto another album, deletes a photo, invites friends to the album
// and adds photos, also by dropping picture files from the desktop.
class CPaneSlidesDlg : public QWidget {
    Q_OBJECT

public:
    // Thumbnails are fetched this many at a time.
    static constexpr int kParallelFetches = 2;

    CPaneSlidesDlg(CCommunity& community, QWidget* parent = nullptr);
    ~CPaneSlidesDlg() override;

    // The main frame, told of every thumbnail transfer; may be null.
    void SetProgressReceiver(CHttpNotifyReceiver* receiver);

    int AlbumId() const { return m_albumId; }
    QString AlbumOwner() const { return m_owner; }
    CSlideStripView* View() const { return m_view; }
    const QList<CSlideWnd*>& Cells() const { return m_cells; }
    CImageButton* AddPhotosButton() const { return m_addPhotos; }
    CImageButton* InviteButton() const { return m_invite; }
    CImageButton* DeleteButton() const { return m_delete; }
    CAddPhotosFlow& AddPhotosFlow() const { return *m_flow; }

public slots:
    // Show this album's photos (null: no album). The album already shown keeps its selection and its
    // cells.
    void OnAlbumSelected(const CAlbum* album);
    // Rebuild the cells, keeping the selected place; non-zero fetches the photos again first.
    void OnPhotosChanged(int refetch);

signals:
    // The photo pane shows this photo of this album (0: none). Sent.
    void AlbumSelected(const CAlbum& album, int photoId);
    // The album list must refresh its counts. The frame takes it posted.
    void AlbumsChanged();
    // A text for the main frame's status bar.
    void StatusText(const QString& text);
    // Enter on the thumbnails: the photo pane edits the photo it shows.
    void EditRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Layout();
    // Replaces the cells by those of the current album's photos and selects place `selectIndex`
    // (clamped); a photo ID above 0 wins over the place while that photo is still there.
    void Rebuild(int selectIndex, int selectPhotoId = 0);
    // Starts the next thumbnail still missing, unless two transfers already run.
    void StartNextFetch();
    int FetchesRunning() const;
    CAlbum CurrentAlbum();
    bool IsOwnAlbum() const;
    bool AcceptsFiles() const;

    void OnCellSelected(int photoId);
    void OnThumbnailLoaded(int serial);
    void OnSlideDropped(int source, int target);
    void OnAlbumChanged(int albumId);
    void OnFilesDropped(const QStringList& files);
    // Whether a drag carries picture files this album takes.
    bool TakesFiles(const QMimeData* data) const;
    void AddPhotos();
    void InviteFriends();
    void DeleteSelected();

    CCommunity& m_community;
    CImageButton* m_addPhotos;
    CImageButton* m_invite;
    CImageButton* m_delete;
    CSlideStripView* m_view;
    CAddPhotosFlow* m_flow;
    CHttpNotifyReceiver* m_progress = nullptr;
    int m_albumId = 0;
    QString m_owner;
    // The album the cells were made for; cells are kept only within one album.
    int m_cellsAlbumId = 0;
    QString m_cellsOwner;
    QList<CSlideWnd*> m_cells;
    int m_nextFetch = 0;
};
