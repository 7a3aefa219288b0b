/*
 * Draws one thumbnail cell and owns its thumbnail download. SetContent clears the picture and
 * starts an asynchronous GET through m_connection. OnHttpProgress passes every report on and,
 * after a successful transfer, emits ThumbnailLoaded, resets the connection and decodes the body
 * into an image already fitted for paintEvent. A left press emits CellClicked with the serial; a
 * move past the start-drag distance runs StartDrag, and m_dragging and m_discarded together decide
 * whether Discard or StartDrag deletes the cell. The shared backgrounds, the cell font and the
 * title line breaking serve the painting.
 */
#include "ui/panes/slidewnd.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include "app/proxysettings.h"
#include "app/screencolors.h"
#include "app/stringtable.h"
#include "image/imageholder.h"
#include "ui/controls/dragpayload.h"
#include "ui/controls/uiresources.h"
#include "ui/controls/useraction.h"
#include "ui/panes/sliderules.h"

using namespace Qt::StringLiterals;

namespace {

// Bitmap resource IDs of the unselected and the selected background.
constexpr int kNormalBackground = 119;
constexpr int kSelectedBackground = 136;
// The colour in both bitmaps that is replaced by the current button face.
constexpr quint32 kBackgroundKey = 0x0000FF;

// Each new cell takes the next serial, starting at 1.
int g_nextSerial = 1;

// The two backgrounds are the same for every cell: one copy of each serves them all, made again
// only when the button face colour changes.
const QPixmap& SlideBackground(bool selected, const QColor& face)
{
    struct Backgrounds {
        QRgb face = 0;
        bool made = false;
        QPixmap normal;
        QPixmap selected;
    };
    static Backgrounds shared;
    // Rebuilt on first use and whenever the face colour's RGB value differs from the one the
    // pixmaps were made for.
    if (!shared.made || shared.face != face.rgb()) {
        const QColor key = ColorFromBbggrr(kBackgroundKey);
        shared.normal = QPixmap::fromImage(ReplaceColor(LoadBitmapResource(kNormalBackground), key, face));
        shared.selected =
            QPixmap::fromImage(ReplaceColor(LoadBitmapResource(kSelectedBackground), key, face));
        shared.face = face.rgb();
        shared.made = true;
    }
    return selected ? shared.selected : shared.normal;
}

} // namespace

const QFont& SlideFont()
{
    // Built once on first call and shared by every caller.
    static const QFont font = [] {
        QFont arial(u"Arial"_s);
        arial.setPointSize(7);
        return arial;
    }();
    return font;
}

QStringList SlideTitleLines(const QString& title, const QFontMetrics& metrics, const QRect& box)
{
    // Example: a box 21 high with a line spacing of 10 allows 2 lines. The first takes the longest
    // run of words that fits, and the second takes the rest, elided.
    const int lineHeight = std::max(metrics.lineSpacing(), 1);
    // At least one line, even when the box is shorter than a line.
    const int maxLines = std::max(box.height() / lineHeight, 1);
    QStringList lines;
    int start = 0;
    while (start < title.size() && int(lines.size()) < maxLines) {
        // The last allowed line takes all the remaining text, elided on the right if it is too
        // wide.
        if (int(lines.size()) == maxLines - 1) {
            lines.append(metrics.elidedText(title.mid(start), Qt::ElideRight, box.width()));
            break;
        }
        // The longest run of whole words from start that fits the width; a word wider than the box
        // is broken where it overflows.
        int end = start;
        int lastBreak = -1;
        while (end < title.size()) {
            if (title[end] == u'\n') {
                break;
            }
            // Measures the prefix up to and including end; the scan stops at the first character
            // that would overflow.
            if (metrics.horizontalAdvance(title.mid(start, end - start + 1)) > box.width()) {
                break;
            }
            if (title[end].isSpace()) {
                lastBreak = end;
            }
            ++end;
        }
        // Either the rest fits or a newline ends the line: the text before the newline is taken
        // and the newline itself is skipped.
        if (end >= title.size() || title[end] == u'\n') {
            lines.append(title.mid(start, end - start));
            start = end + 1;
            continue;
        }
        // The cut is made at the last space after start; without one, at the overflowing
        // character, but at least one character on, so a single character wider than the box still
        // advances the loop.
        const int cut = lastBreak > start ? lastBreak : std::max(end, start + 1);
        lines.append(title.mid(start, cut - start).trimmed());
        start = cut;
        // Only plain spaces are skipped, so the next line does not begin with one.
        while (start < title.size() && title[start] == u' ') {
            ++start;
        }
    }
    return lines;
}

CSlideWnd::CSlideWnd(QWidget* parent)
    : QWidget(parent), m_serial(g_nextSerial++), m_pictureRect(FitThumbnail(0, 0))
{
    // Qt does not erase the cell before painting; paintEvent fills the gap and draws the
    // background itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSlideWnd::~CSlideWnd() = default;

void CSlideWnd::SetIndex(int index)
{
    // The cell is repainted only when the value changes.
    if (m_index != index) {
        m_index = index;
        update();
    }
}

void CSlideWnd::SetSelected(bool selected)
{
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void CSlideWnd::SetTitle(const QString& title)
{
    if (m_title != title) {
        m_title = title;
        update();
    }
}

void CSlideWnd::SetContent(const QString& title, const QString& thumbnailUrl, int photoId)
{
    m_title = title;
    m_photoId = photoId;
    m_thumbnailUrl = thumbnailUrl;
    // The old picture is dropped at once, so a stale thumbnail never shows under the new title.
    m_picture = QImage();
    m_pictureRect = FitThumbnail(0, 0);
    update();
    if (thumbnailUrl.isEmpty()) {
        return;
    }
    // Any earlier transfer is ended before the connection is prepared again for the new address.
    m_connection.Abort();
    m_connection.Prepare(CHttpConnection::kGet, thumbnailUrl, u"Fetching "_s + title, kCacheDays, this, -1);
    QString proxyHost;
    int proxyPort = 0;
    // Proxy settings are read again for each fetch.
    const bool useProxy = ReadProxySettings(proxyHost, proxyPort);
    m_connection.Request(useProxy, proxyHost, proxyPort, false, false);
}

void CSlideWnd::SetTooltip(int stringId)
{
    setToolTip(LoadString(stringId));
}

void CSlideWnd::Discard()
{
    // Disconnected before the abort, so that ending the transfer sends no report to this cell.
    QObject::disconnect(&m_connection, nullptr, this, nullptr);
    m_connection.Abort();
    hide();
    m_discarded = true;
    // While a drag runs, StartDrag deletes the cell once the drag returns.
    if (!m_dragging) {
        deleteLater();
    }
}

void CSlideWnd::OnHttpProgress(CHttpConnection* connection)
{
    // Reports from any other connection are ignored.
    if (connection != &m_connection) {
        return;
    }
    if (m_progressReceiver != nullptr) {
        m_progressReceiver->OnHttpProgress(connection);
    }
    // Every report is passed on, partial or failed ones included; only a finished, successful one
    // goes further.
    if (!connection->Done() || !connection->Success()) {
        return;
    }
    // The next fetch is started before this picture is decoded, so that one that cannot be read
    // holds nothing up.
    emit ThumbnailLoaded(m_serial);
    // The body is taken before Reset so that the connection is free for the next fetch.
    const QByteArray body = connection->ResponseBody();
    m_connection.Reset();
    LoadPicture(body);
}

void CSlideWnd::LoadPicture(const QByteArray& body)
{
    // Any early return inside the action leaves the empty frame in place.
    RunUserAction([&] {
        CImageHolder holder;
        QBuffer buffer;
        buffer.setData(body);
        if (!buffer.open(QIODevice::ReadOnly) || !holder.LoadFromFile(buffer)) {
            return;
        }
        int width = 0;
        int height = 0;
        int bits = 0;
        if (!holder.GetSize(width, height, bits) || width <= 0 || height <= 0) {
            return;
        }
        // A screen of 256 colours or fewer shows every picture in the one shared palette.
        if (GetScreenColorDepth() <= 8) {
            holder.PrepareForPalette(GetSharedPalette());
        }
        // Drawn once at the fitted size on white, so paintEvent only copies the image.
        const QRect rect = FitThumbnail(width, height);
        QImage drawn(rect.size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        QPainter painter(&drawn);
        holder.Draw(painter, 0, 0, width, height, 0, 0, rect.width(), rect.height());
        painter.end();
        m_picture = drawn;
        m_pictureRect = rect;
        update();
    });
}

void CSlideWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    // The cell carries the gap to its right, which shows the view's background.
    painter.fillRect(QRect(kWidth, 0, std::max(width() - kWidth, 0), height()), face);
    // Both backgrounds are drawn at the top-left corner, in the variant for the current selection
    // state.
    painter.drawPixmap(0, 0, SlideBackground(m_selected, face));

    painter.setFont(SlideFont());
    painter.setPen(m_selected ? Qt::white : Qt::black);
    const QRect titleBox = TitleRect();
    const QFontMetrics metrics(SlideFont());
    const QStringList lines = SlideTitleLines(m_title, metrics, titleBox);
    const int lineHeight = metrics.lineSpacing();
    for (int i = 0; i < int(lines.size()); ++i) {
        const QRect line(titleBox.left(), titleBox.top() + i * lineHeight, titleBox.width(), lineHeight);
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
    }
    // The place number is the index plus one: index 0 shows 1.
    painter.drawText(QRect(6, 4, 24, 26), Qt::AlignLeft | Qt::AlignTop, QString::number(m_index + 1));

    if (!m_picture.isNull()) {
        painter.drawImage(m_pictureRect.topLeft(), m_picture);
    }
    // A one-pixel sunken frame: shadow above and left, light below and right.
    const QRect frame = m_pictureRect;
    // The last pixel inside the rectangle: a frame at x 10 and 80 wide has its right edge at 89.
    const int right = frame.left() + frame.width() - 1;
    const int bottom = frame.top() + frame.height() - 1;
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawLine(frame.left(), frame.top(), right, frame.top());
    painter.drawLine(frame.left(), frame.top(), frame.left(), bottom);
    painter.setPen(Qt::white);
    painter.drawLine(frame.left(), bottom, right, bottom);
    painter.drawLine(right, frame.top(), right, bottom);
}

void CSlideWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The click is emitted on press, before any drag; the view receives it queued.
        emit CellClicked(m_serial);
        m_pressed = true;
        m_pressPos = event->position().toPoint();
        // The cell keeps the press, so that the moves of a drag come to it.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CSlideWnd::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_pressed || !m_dragEnabled || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    // A drag starts only once the pointer has moved at least the platform's start-drag distance,
    // measured as Manhattan length, since the press.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        return;
    }
    // Cleared before the drag, so further moves cannot start a second one.
    m_pressed = false;
    StartDrag();
}

void CSlideWnd::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void CSlideWnd::StartDrag()
{
    // The drop may rebuild the cells while the drag runs; a cell replaced meanwhile is deleted only
    // once its drag has returned.
    QPointer<CSlideWnd> self(this);
    m_dragging = true;
    StartItemDrag(this, u"MoveSlide||%1"_s.arg(m_photoId));
    // If the cell was deleted while the drag ran, no member may be touched.
    if (!self) {
        return;
    }
    m_dragging = false;
    m_pressed = false;
    // A Discard during the drag left the deletion to this point.
    if (m_discarded) {
        deleteLater();
    }
}
