#pragma once

#include <QString>
#include <QWidget>

#include "community/album.h"

class CCommunity;
class CHttpNotifyReceiver;
class CImageButton;
class CImagePreviewWnd;
class QFont;
class QFontMetrics;

// The one line a text takes in a band of this width: line breaks become blanks, and a text too long
// ends with an ellipsis.
QString ElidedLine(const QString& text, const QFontMetrics& metrics, int width);

// The lower right pane: the photo selected in the slides, large on black, its title above and its
// caption below, with the actions on it: edit its title and caption, send it as an eCard, order
// prints of the album. It learns what to show only from the slides pane.
class CPanePhotoDlg : public QWidget {
    Q_OBJECT

public:
    // Placeholders: no album, and an album without a photo to show.
    static constexpr int kNoAlbumBitmap = 144;
    static constexpr int kNoPhotoBitmap = 145;

    CPanePhotoDlg(CCommunity& community, QWidget* parent = nullptr);
    ~CPanePhotoDlg() override;

    // The main frame, told of the picture's transfer; may be null.
    void SetProgressReceiver(CHttpNotifyReceiver* receiver);

    int AlbumId() const { return m_albumId; }
    int PhotoId() const { return m_photoId; }
    QString Title() const { return m_title; }
    QString Caption() const { return m_caption; }
    // The texts as painted, in the pane's present width.
    QString ShownTitle() const;
    QString ShownCaption() const;
    CImagePreviewWnd* Picture() const { return m_picture; }
    CImageButton* EditButton() const { return m_edit; }
    CImageButton* ECardButton() const { return m_eCard; }
    CImageButton* PrintsButton() const { return m_prints; }

    static const QFont& TitleFont();
    static const QFont& CaptionFont();

public slots:
    // Shows photo `photoId` of the album (0: none).
    void OnAlbumSelected(const CAlbum& album, int photoId);
    // Edits the title and caption of the photo shown (the Edit button, and Enter on the thumbnails).
    void OnEditPhoto();

signals:
    // The photos of the album changed (sent, to the slides pane): 0, the session's list is current.
    void PhotosChanged(int refetch);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    QRect TitleBand() const;
    QRect CaptionBand() const;
    void EditPhoto();
    void SendECard();
    void OrderPrints();

    CCommunity& m_community;
    CImageButton* m_edit;
    CImageButton* m_eCard;
    CImageButton* m_prints;
    CImagePreviewWnd* m_picture;
    CHttpNotifyReceiver* m_progress = nullptr;
    int m_albumId = 0;
    int m_photoId = 0;
    QString m_title;
    QString m_caption;
};
