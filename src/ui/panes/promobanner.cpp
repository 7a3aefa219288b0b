/*
 * Runs the banner's two exchanges on one connection and tells them apart by tag. RequestImagePromo
 * asks the session for the promotion, OnHttpProgress routes each finished, successful reply by its
 * tag, and OnAnswer keeps the link and reuses the connection to fetch the picture, which OnImage
 * then decodes. The link and the picture are the state that is shared; UpdateLinkState sets the
 * cursor and repaints whenever either one changes.
 */
#include "ui/panes/promobanner.h"

#include <QBuffer>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "app/browser.h"
#include "app/proxysettings.h"
#include "community/answerformat.h"
#include "community/community.h"
#include "net/asynchttpconnection.h"
#include "ui/controls/hyperlinkstatic.h"
#include "ui/controls/useraction.h"
#include "ui/panes/textpromotion.h"

using namespace Qt::StringLiterals;

CPromoBanner::CPromoBanner(CCommunity& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_connection(std::make_unique<CAsyncHttpConnection>())
{
    // The timer starts here, so SecondsShown counts from the moment the banner was made.
    m_created.start();
    setFixedSize(kSize);
    setAutoFillBackground(false);
}

CPromoBanner::~CPromoBanner() = default;

int CPromoBanner::SecondsShown() const
{
    return int(m_created.elapsed() / 1000);
}

void CPromoBanner::RequestImagePromo()
{
    m_link.clear();
    UpdateLinkState();
    // The previous promotion, or its picture, may still be on its way: a new request replaces it.
    m_connection->Abort();
    m_connection->SetTag(kAnswerTag);
    m_session.promoInfo(*m_connection, kPromotionId, SecondsShown(), this);
}

void CPromoBanner::OnHttpProgress(CHttpConnection* connection)
{
    // Every report goes on to the frame, also those of transfers that are unfinished or failed;
    // only a successful finish of the banner's own connection goes further.
    if (m_progressReceiver != nullptr) {
        m_progressReceiver->OnHttpProgress(connection);
    }
    if (connection != m_connection.get() || !connection->Done() || !connection->Success()) {
        return;
    }
    RunUserAction([&] {
        if (connection->Tag() == kAnswerTag) {
            OnAnswer(*connection);
        } else if (connection->Tag() == kImageTag) {
            OnImage(*connection);
        }
    });
}

void CPromoBanner::OnAnswer(const CHttpConnection& connection)
{
    ResponseMap map;
    ParseAnswer(connection.ResponseBody(), connection.Cancelled(), map);
    // The link comes from the service: only a web address is ever opened.
    const QString link = map.value(u"url"_s);
    m_link = IsWebLink(link) ? link : QString();
    UpdateLinkState();
    const QString image = map.value(u"img"_s);
    if (image.isEmpty()) {
        return;
    }
    // The same connection is reset, tagged for the picture and sent, through the proxy when the
    // settings name one.
    m_connection->Abort();
    m_connection->Prepare(CHttpConnection::kGet, image, QString(), 0, this, kImageTag);
    QString proxyHost;
    int proxyPort = 0;
    const bool useProxy = ReadProxySettings(proxyHost, proxyPort);
    m_connection->Request(useProxy, proxyHost, proxyPort, false, false);
}

void CPromoBanner::OnImage(const CHttpConnection& connection)
{
    QByteArray body = connection.ResponseBody();
    // QBuffer wraps the reply body so the picture can be loaded as if from a file.
    QBuffer file(&body);
    file.open(QIODevice::ReadOnly);
    // A picture that cannot be decoded is not shown, not even the one shown before.
    if (!m_picture.LoadFromFile(file)) {
        m_picture.Release();
    }
    UpdateLinkState();
}

void CPromoBanner::UpdateLinkState()
{
    // The hand cursor shows exactly while a click would open the link; repaint draws the change at
    // once.
    if (IsShowingLink()) {
        setCursor(LoadHandCursor());
    } else {
        unsetCursor();
    }
    repaint();
}

void CPromoBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Button));
    if (IsShowingLink()) {
        // Unscaled, from the top-left corner: the service makes its banners to measure.
        m_picture.DrawAt(painter, 0, 0);
    }
}

void CPromoBanner::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left click on a banner that shows a link is taken; other releases go to the base
    // class.
    if (event->button() == Qt::LeftButton && IsShowingLink()) {
        OpenUrlInBrowser(m_link);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
