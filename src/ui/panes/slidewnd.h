#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "net/asynchttpconnection.h"
#include "net/httpnotifyreceiver.h"

class QFontMetrics;

// The one font of every cell's texts, made once.
const QFont& SlideFont();
// The lines a title takes in its box: broken between words, as many as the box holds, the last one
// ended with an ellipsis when the title goes on.
QStringList SlideTitleLines(const QString& title, const QFontMetrics& metrics, const QRect& box);

// One thumbnail cell of the slides: a photo's small picture in a sunken frame on a background that
// shows whether it is selected, its title below and its place number in the corner. The cell fetches
// its own picture and passes every progress report on to the main frame.
class CSlideWnd : public QWidget, public CHttpNotifyReceiver {
    Q_OBJECT

public:
    static constexpr int kWidth = 126;
    static constexpr int kHeight = 116;
    // How long a fetched thumbnail stays in the download cache.
    static constexpr int kCacheDays = 60;

    explicit CSlideWnd(QWidget* parent = nullptr);
    ~CSlideWnd() override;

    // Every cell ever made has its own serial number, so that a report can name its cell without
    // pointing at it: a report may arrive after the cell was replaced.
    int Serial() const { return m_serial; }

    void SetDragEnabled(bool enabled) { m_dragEnabled = enabled; }
    bool DragEnabled() const { return m_dragEnabled; }
    void SetPhotoId(int photoId) { m_photoId = photoId; }
    int PhotoId() const { return m_photoId; }
    void SetIndex(int index);
    int Index() const { return m_index; }
    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }
    void SetTitle(const QString& title);
    QString Title() const { return m_title; }
    // Shows the title and starts fetching the thumbnail (through the download cache); the picture
    // shown so far is dropped. An empty address fetches nothing.
    void SetContent(const QString& title, const QString& thumbnailUrl, int photoId);
    // The tooltip is string n of the string table.
    void SetTooltip(int stringId);
    // Where the main frame learns of the transfer; may be null.
    void SetProgressReceiver(CHttpNotifyReceiver* receiver) { m_progressReceiver = receiver; }

    QString ThumbnailUrl() const { return m_thumbnailUrl; }
    bool HasPicture() const { return !m_picture.isNull(); }
    bool IsFetching() const { return m_connection.Running(); }
    QRect PictureRect() const { return m_pictureRect; }
    // The cell is being replaced: its transfer ends without a report, it goes out of sight, and it is
    // deleted (later) once no drag of it runs: a drop may replace the very cell being dragged.
    void Discard();
    bool IsDiscarded() const { return m_discarded; }

    void OnHttpProgress(CHttpConnection* connection) override;

    // The rectangle below the picture that holds the title.
    static QRect TitleRect() { return QRect(11, 90, 103, 21); }

signals:
    // The left button went down on the cell (the view connects it queued); carries the cell's serial.
    void CellClicked(int serial);
    // The thumbnail arrived whole (the pane connects it queued); carries the cell's serial.
    void ThumbnailLoaded(int serial);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LoadPicture(const QByteArray& body);
    void StartDrag();

    int m_serial;
    bool m_selected = false;
    int m_photoId = 0;
    int m_index = 0;
    bool m_dragEnabled = false;
    QString m_title;
    QString m_thumbnailUrl;
    // The thumbnail as drawn: already fitted into the picture rectangle, so that a thousand cells
    // hold no more than they show.
    QImage m_picture;
    QRect m_pictureRect;
    CAsyncHttpConnection m_connection;
    CHttpNotifyReceiver* m_progressReceiver = nullptr;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_discarded = false;
};
