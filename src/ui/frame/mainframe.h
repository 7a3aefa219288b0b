#pragma once

#include <memory>

#include <QBasicTimer>
#include <QMainWindow>

class CLoginSession;

// The program's only top-level window. It has no menu bar: its commands are buttons, and the About
// entry of its context menu.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    // The intervals of the two timers: the introduction and login shortly after the frame appears,
    // then the promotion refresh every minute.
    static constexpr int kStartDelayMs = 50;
    static constexpr int kPromotionRefreshMs = 60000;

    explicit CMainFrame(std::unique_ptr<CLoginSession> session);
    ~CMainFrame() override;

    // The size the frame opens with: the stored size, or the maximised size capped at 800 x 600 when
    // the stored one is below 480 x 360.
    static QSize ChooseSize(QSize stored, QSize maximised);
    // The outer size of a maximised window on the frame's screen.
    static QSize MaximisedSize();

    CLoginSession& Session() const { return *m_session; }
    bool IsPromotionRefreshRunning() const { return m_promotionTimer.isActive(); }
    void ShowAbout();

signals:
    // The member is logged in: the albums pane builds its tree and asks for the picture promotion.
    void LoggedIn();
    // Every minute after the login: the albums pane refreshes the picture promotion.
    void PromotionRefreshDue();

protected:
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Timer 1: the introduction unless the member skips it, then the login; a cancelled login closes
    // the program.
    void Start();
    void SavePlacement();

    std::unique_ptr<CLoginSession> m_session;
    QBasicTimer m_startTimer;
    QBasicTimer m_promotionTimer;
    bool m_closed = false;
};
