/*
 * Shows one picture, held in m_holder, centred on a background colour, shrunk to fit but never
 * enlarged, with an optional white frame. Layout turns the holder's size into m_pictureRect; it
 * runs after every load and again from resizeEvent and SetBorder, and Paint draws the holder into
 * that rectangle. A file, a bitmap resource or another holder is loaded at once, after clearing
 * the old picture. A url is fetched on the window's own connection, whose reports reach
 * OnHttpProgress; they are passed on to the progress receiver and end in FetchFinished.
 */
#include "ui/controls/imagepreviewwnd.h"

#include <QBuffer>
#include <QPainter>
#include <QPointer>

#include "app/proxysettings.h"
#include "app/screencolors.h"
#include "net/asynchttpconnection.h"
#include "ui/controls/uiresources.h"
#include "ui/controls/useraction.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kFetchCacheDays = 60;

} // namespace

CImagePreviewWnd::CImagePreviewWnd(QWidget* parent)
    : QWidget(parent), m_connection(new CAsyncHttpConnection(this))
{
    // Replaces the white the member is declared with by the palette's button colour; SetBackground
    // can change it later.
    m_background = palette().color(QPalette::Button);
    // paintEvent fills the whole widget itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CImagePreviewWnd::~CImagePreviewWnd() = default;

void CImagePreviewWnd::SetBorder(bool on)
{
    // Laid out again at once, so that the frame never stands on a picture laid out without it.
    m_border = on;
    Layout();
    update();
}

void CImagePreviewWnd::SetBackground(QColor colour)
{
    m_background = colour;
    update();
}

QRect CImagePreviewWnd::FitRect(QSize picture, QSize window)
{
    if (picture.width() <= 0 || picture.height() <= 0 || window.width() < 0 || window.height() < 0) {
        return {};
    }
    // The smaller ratio wins: an 800x600 picture in a 400x400 window gives min(0.667, 0.5) = 0.5,
    // so 400x300 at (0, 50); a 100x50 picture there gives 4, clamped to 1, so 100x50 at (150,
    // 175).
    double scale =
        std::min(double(window.height()) / picture.height(), double(window.width()) / picture.width());
    if (scale > 1.0) {
        scale = 1.0;
    }
    const int width = int(picture.width() * scale);
    const int height = int(scale * picture.height());
    // Integer division puts an odd leftover pixel on the right or bottom: width 400 in a 401-wide
    // window starts at x = 0.
    return QRect((window.width() - width) / 2, (window.height() - height) / 2, width, height);
}

QRect CImagePreviewWnd::LayoutRect(QSize picture, QSize window, bool border)
{
    const QRect fitted = FitRect(picture, window);
    // A null rectangle is passed through unchanged. Otherwise 400x300 at (0, 50) becomes 398x298
    // at (1, 51), leaving a one-pixel strip for Paint's frame.
    return border && !fitted.isNull() ? fitted.adjusted(1, 1, -1, -1) : fitted;
}

void CImagePreviewWnd::Clear()
{
    // Does not repaint; each caller calls update itself.
    m_holder.Release();
    m_pictureRect = {};
}

void CImagePreviewWnd::Layout()
{
    int width = 0;
    int height = 0;
    int bits = 0;
    // Without a picture the rectangle is emptied, so Paint draws only the background; bits is
    // unused.
    if (!m_holder.GetSize(width, height, bits)) {
        m_pictureRect = {};
        return;
    }
    m_pictureRect = LayoutRect(QSize(width, height), size(), m_border);
}

bool CImagePreviewWnd::ShowFile(const QString& path)
{
    Clear();
    // A picture that cannot be read ends the action that asked for it; the window stays empty and
    // is repainted either way.
    struct Repaint {
        CImagePreviewWnd* window;
        ~Repaint() { window->update(); }
    } repaint{this};
    // The update sits in a destructor so that it also runs when Load leaves this function early.
    if (m_holder.Load(path)) {
        Layout();
    }
    return m_holder.IsValid();
}

bool CImagePreviewWnd::ShowImage(const CImageHolder& image)
{
    if (&image == &m_holder) {
        // Our own picture, changed in place by the owner: releasing it first would lose it.
        Layout();
        update();
        return m_holder.IsValid();
    }
    // Reached only for another holder, so releasing ours loses nothing the copy needs.
    Clear();
    if (m_holder.CopyFrom(image)) {
        Layout();
    }
    update();
    return m_holder.IsValid();
}

bool CImagePreviewWnd::ShowBitmap(int bitmapId)
{
    Clear();
    const QImage bitmap = LoadBitmapResource(bitmapId);
    // A missing resource leaves the window empty and returns false.
    if (!bitmap.isNull() && m_holder.FromDeviceBitmap(bitmap)) {
        Layout();
    }
    update();
    return m_holder.IsValid();
}

void CImagePreviewWnd::FetchUrl(const QString& url, const QString& name)
{
    Clear();
    update();
    if (url.isEmpty()) {
        // Nothing is fetched; one still running would otherwise put its picture here later.
        m_connection->Abort();
        return;
    }
    // The same connection is reused, so aborting here keeps an earlier fetch from delivering its
    // picture into the new request's window.
    m_connection->Abort();
    m_connection->Prepare(CHttpConnection::kGet, url, u"Fetching "_s + name, kFetchCacheDays, this, -1);
    QString proxyHost;
    int proxyPort = 0;
    const bool useProxy = ReadProxySettings(proxyHost, proxyPort);
    m_connection->Request(useProxy, proxyHost, proxyPort, false, false);
}

void CImagePreviewWnd::SetProgressReceiver(CHttpNotifyReceiver* receiver)
{
    m_receiver = receiver;
    // Only a QObject receiver can be watched through the QPointer; one that is not a QObject is
    // called for as long as it is set.
    m_receiverObject = dynamic_cast<QObject*>(receiver);
    m_receiverIsObject = m_receiverObject != nullptr;
}

bool CImagePreviewWnd::Fetching() const
{
    return m_connection->Running();
}

void CImagePreviewWnd::OnHttpProgress(CHttpConnection* connection)
{
    if (connection != m_connection) {
        return;
    }
    // The main frame shows every report, also that of a failed fetch.
    if (m_receiver != nullptr && !(m_receiverIsObject && m_receiverObject.isNull())) {
        // The receiver may destroy this window while handling the report, so no member is touched
        // once the guard is cleared.
        const QPointer<CImagePreviewWnd> alive(this);
        m_receiver->OnHttpProgress(connection);
        if (!alive) {
            return;
        }
    }
    if (!connection->Done()) {
        return;
    }
    bool shown = false;
    // The body is read from an in-memory buffer inside RunUserAction; shown becomes true only when
    // LoadFromFile succeeds and the lambda gets as far as that line.
    if (connection->Success() && !connection->Cancelled()) {
        RunUserAction([&] {
            QByteArray body = connection->ResponseBody();
            QBuffer file(&body);
            file.open(QIODevice::ReadOnly);
            if (m_holder.LoadFromFile(file)) {
                Layout();
                shown = true;
            }
        });
        update();
    }
    // Every finished fetch emits, including failed and cancelled ones, with false unless a picture
    // was loaded.
    emit FetchFinished(shown);
}

void CImagePreviewWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CImagePreviewWnd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    // A picture that cannot be prepared for the screen paints the background only.
    if (!RunUserAction([&] { Paint(painter); })) {
        // The second fill covers whatever part of the picture was drawn before the action failed.
        painter.fillRect(rect(), m_background);
    }
}

void CImagePreviewWnd::Paint(QPainter& painter)
{
    if (!m_holder.IsValid() || m_pictureRect.isEmpty()) {
        return;
    }
    // On screens of eight bits or fewer the picture is first fitted to the shared palette; if that
    // fails nothing is drawn, and an empty palette skips the step.
    if (GetScreenColorDepth() <= 8) {
        const QList<quint32>& palette = GetSharedPalette();
        if (!palette.isEmpty() && !m_holder.PrepareForPalette(QList<QRgb>(palette.begin(), palette.end()))) {
            return;
        }
    }
    int width = 0;
    int height = 0;
    int bits = 0;
    m_holder.GetSize(width, height, bits);
    // The whole picture is the source; the destination is given as left, top, and left + width,
    // top + height.
    m_holder.Draw(painter, 0, 0, width, height, m_pictureRect.left(), m_pictureRect.top(),
                  m_pictureRect.left() + m_pictureRect.width(), m_pictureRect.top() + m_pictureRect.height());
    if (m_border) {
        // A white line one pixel outside the picture.
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        // Only the left and top are moved because a one-pixel outline covers width + 1 pixels: for
        // the 398x298 picture at (1, 51) the frame runs from x 0 to 399, the strip LayoutRect
        // freed.
        painter.drawRect(m_pictureRect.adjusted(-1, -1, 0, 0));
    }
}
