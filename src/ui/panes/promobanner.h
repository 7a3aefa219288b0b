#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QWidget>

#include "image/imageholder.h"
#include "net/httpnotifyreceiver.h"

class CAsyncHttpConnection;
class CCommunity;

// The picture promotion in the top right corner of the albums pane. It asks the service which
// promotion to show (an answer with a link and a picture address), fetches the picture, and shows it
// as a link to the promotion's page. Both exchanges run on the banner's own event-driven connection,
// so asking never keeps the member waiting.
class CPromoBanner : public QWidget, public CHttpNotifyReceiver {
    Q_OBJECT

public:
    static constexpr QSize kSize{190, 35};
    // The tags of the two exchanges: the promotion's answer, then its picture.
    static constexpr int kAnswerTag = 1;
    static constexpr int kImageTag = 2;
    // Which promotion the banner shows.
    static constexpr int kPromotionId = 1;

    CPromoBanner(CCommunity& session, QWidget* parent);
    ~CPromoBanner() override;

    // Asks for the promotion again: what is shown now stops being a link until the answer is in.
    // Whatever the previous request still had under way is given up first.
    void RequestImagePromo();
    // The main frame, which shows every transfer's progress; may be null.
    void SetProgressReceiver(CHttpNotifyReceiver* receiver) { m_progressReceiver = receiver; }

    // Where a click leads: only a web address from the promotion's answer, else empty.
    QString LinkTarget() const { return m_link; }
    bool HasPicture() const { return m_picture.IsValid(); }
    // The banner is a link, drawn and clickable, when it has both a target and a picture.
    bool IsShowingLink() const { return !m_link.isEmpty() && m_picture.IsValid(); }
    // Whole seconds since the banner was made, which the service counts the promotion's time by.
    int SecondsShown() const;

    void OnHttpProgress(CHttpConnection* connection) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnAnswer(const CHttpConnection& connection);
    void OnImage(const CHttpConnection& connection);
    void UpdateLinkState();

    CCommunity& m_session;
    std::unique_ptr<CAsyncHttpConnection> m_connection;
    CImageHolder m_picture;
    QString m_link;
    QElapsedTimer m_created;
    CHttpNotifyReceiver* m_progressReceiver = nullptr;
};
