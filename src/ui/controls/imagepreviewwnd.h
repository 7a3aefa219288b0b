#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "image/imageholder.h"
#include "net/httpnotifyreceiver.h"

class CAsyncHttpConnection;
class QPainter;

// Shows one picture, never enlarged, centred, with an optional border, on a background colour. The
// picture may come from a file, another holder, the program's artwork, or a url fetched in the
// background on the window's own connection.
class CImagePreviewWnd : public QWidget, public CHttpNotifyReceiver {
    Q_OBJECT
public:
    explicit CImagePreviewWnd(QWidget* parent = nullptr);
    ~CImagePreviewWnd() override;

    void SetBorder(bool on);
    void SetBackground(QColor colour);
    // Each returns whether a picture is shown now; a picture that cannot be read leaves the window
    // empty. A file whose reading fails ends the user action that asked for it (the silent abandon,
    // with the window empty): callers run ShowFile inside RunUserAction. An ending that is no picture
    // just gives false.
    bool ShowFile(const QString& path);
    bool ShowImage(const CImageHolder& image);
    bool ShowBitmap(int bitmapId);
    // Fetches the picture at url in the background ("Fetching " + name); a fetch still running is
    // abandoned. An empty url clears the window and stops a fetch still running.
    void FetchUrl(const QString& url, const QString& name);
    CImageHolder& GetHolder() { return m_holder; }
    // Where the fetch's progress goes on to (the main frame); may be null.
    // Reports stop when a receiver that is a QObject is destroyed.
    void SetProgressReceiver(CHttpNotifyReceiver* receiver);

    // The picture's rectangle inside a window: never enlarged, scaled down to fit keeping its
    // proportions, centred.
    static QRect FitRect(QSize picture, QSize window);
    // FitRect, shrunk by one pixel on every side when the window draws a border.
    static QRect LayoutRect(QSize picture, QSize window, bool border);
    // The rectangle the picture occupies now (empty without one).
    QRect PictureRect() const { return m_pictureRect; }
    bool Fetching() const;

    void OnHttpProgress(CHttpConnection* connection) override;

signals:
    // A fetch ended; success says whether a picture is shown.
    void FetchFinished(bool success);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Clear();
    void Layout();
    void Paint(QPainter& painter);

    CImageHolder m_holder;
    CAsyncHttpConnection* m_connection = nullptr;
    CHttpNotifyReceiver* m_receiver = nullptr;
    QPointer<QObject> m_receiverObject;
    bool m_receiverIsObject = false;
    QColor m_background = Qt::white;
    bool m_border = false;
    QRect m_pictureRect;
};
