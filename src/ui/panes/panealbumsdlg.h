#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "community/album.h"
#include "ui/panes/albumspanelayout.h"

class CBusyAnimation;
class CCommunity;
class CEasyListCtrl;
class CHttpNotifyReceiver;
class CHyperlinkStatic;
class CImageButton;
class CKeyedTreeCtrl;
class CPromoBanner;
class CTextDropTarget;

// The top pane of the main window. The member chooses here whose albums he sees (his own under
// "My Albums", or a favourite member's), and manages his own: he creates, edits, deletes and reorders
// albums, and drops a photo from the slides pane onto another album to move it there. The pane also
// carries the general buttons (web page, favourite members, backup, options), the busy animation, the
// logo, the picture promotion and the rotating text promotion line.
//
// It tells the slides pane which album is current through AlbumSelected, which the main frame
// connects queued, so that the slides pane reads the record after the pane's handler has finished.
class CPaneAlbumsDlg : public QWidget {
    Q_OBJECT

public:
    // The text promotion line tries every half second until the session has promotions, then turns
    // every 15 seconds.
    static constexpr int kPromotionRetryMs = 500;
    static constexpr int kPromotionTurnMs = 15000;

    CPaneAlbumsDlg(CCommunity& community, QWidget* parent = nullptr);
    ~CPaneAlbumsDlg() override;

    // After the login: the favourite members, then "My Albums" selected, which lists his albums.
    void BuildUserTree();
    // After the login and every minute: the picture promotion is asked for again.
    void RequestImagePromo();
    // Lists the selected user's albums again and selects a row: selectRow, or for -1 the row stored
    // for his own albums; a row outside the list selects the first. Announces the current album.
    void RefreshAlbumList(int selectRow);
    int SelectedAlbumRow() const;
    // The main frame, which shows every transfer's progress; may be null.
    void SetProgressReceiver(CHttpNotifyReceiver* receiver);
    // The busy animation plays while the main frame says a transfer runs.
    void SetBusy(bool busy);
    // Moves the busy animation on while a blocking exchange keeps timers from running: the main
    // frame calls it from the repaint hook.
    void ShowBusyFrame();

    // One turn of the text promotion line, as its timer runs it: the next promotion, then the
    // timer's period becomes 15 seconds. Nothing happens while the session has no promotions.
    void RotateTextPromotion();
    bool IsPromotionTimerActive() const { return m_promotionTimer.isActive(); }

    // Whose albums are listed: the member's name for "My Albums", a favourite member's name, or an
    // empty text when no user is selected (the "Favorite Users" root itself, or nothing).
    QString SelectedUser() const;
    // Whether the member's own albums are listed: only then may they be changed.
    bool ShowsOwnAlbums() const;
    // The album announced last; album ID -1 when none is selected.
    const CAlbum& CurrentAlbum() const { return m_current; }

    CKeyedTreeCtrl* Tree() const { return m_tree; }
    CEasyListCtrl* List() const { return m_list; }
    CImageButton* WebButton() const { return m_web; }
    CImageButton* FavoritesButton() const { return m_favorites; }
    CImageButton* BackupButton() const { return m_backup; }
    CImageButton* OptionsButton() const { return m_options; }
    CImageButton* CreateButton() const { return m_create; }
    CImageButton* EditButton() const { return m_edit; }
    CImageButton* DeleteButton() const { return m_delete; }
    CHyperlinkStatic* PromotionLine() const { return m_promotion; }
    CPromoBanner* Banner() const { return m_banner; }
    CBusyAnimation* Animation() const { return m_animation; }
    // The rectangles the layout rules give for this pane's size.
    AlbumsPaneLayout Layout() const;

signals:
    // The current album changed or was listed again; the record is the pane's own.
    void AlbumSelected(const CAlbum* album);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void CreateControls();
    void ApplyLayout();
    void EnableButtons();
    // Copies the selected row's album into the current album record and announces it.
    void AnnounceCurrentAlbum();
    // The album ID in a row's data; 0 for a row that does not exist.
    int AlbumIdAt(int row) const;
    // The row that lists an album now; -1 when none does.
    int RowOfAlbum(int albumId) const;

    // Handlers.
    void OnTreeSelChanged();
    void OnListSelChanged();
    void OnWebPage();
    void OnFavoriteMembers();
    void OnOptions();
    void OnBackup();
    void OnCreateAlbum();
    void OnEditAlbum();
    void OnDeleteAlbum();
    void OnDragEnter(QPoint pos);
    void OnDragOver(QPoint pos);
    void OnDragLeave();
    void OnDrop(const QString& text, QPoint pos);

    // What the handlers do (panealbumsdlg_edit.cpp).
    void CreateAlbum();
    void EditAlbum();
    void DeleteAlbum();
    void Drop(const QString& text);
    void ReorderAlbums();
    void MovePhoto(int photoId);
    // A drop that does nothing puts the selection back where the drag found it.
    void RestoreDragSourceRow();

    CCommunity& m_session;
    CAlbum m_current;
    // The row selected when a drag came over the list; -1 before any drag.
    int m_dragSourceRow = -1;
    AlbumsPaneSizes m_sizes;
    QImage m_logo;
    QBasicTimer m_promotionTimer;

    CImageButton* m_web = nullptr;
    CImageButton* m_favorites = nullptr;
    CImageButton* m_backup = nullptr;
    CImageButton* m_options = nullptr;
    CBusyAnimation* m_animation = nullptr;
    CKeyedTreeCtrl* m_tree = nullptr;
    CEasyListCtrl* m_list = nullptr;
    CTextDropTarget* m_dropTarget = nullptr;
    CImageButton* m_create = nullptr;
    CImageButton* m_edit = nullptr;
    CImageButton* m_delete = nullptr;
    CHyperlinkStatic* m_promotion = nullptr;
    CPromoBanner* m_banner = nullptr;
};
