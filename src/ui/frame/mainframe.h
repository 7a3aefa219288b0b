#pragma once

#include <memory>

#include <QBasicTimer>
#include <QMainWindow>
#include <QMargins>

#include "net/httpnotifyreceiver.h"

class CFrameSession;
class CPaneAlbumsDlg;
class CPanePhotoDlg;
class CPaneSlidesDlg;
class CSplitterWndDyncreate;
class QLabel;
class QProgressBar;
class QSplitter;

// The program's only top-level window: the albums pane on top, the slides and photo panes below it
// side by side, and a status bar that shows the progress of every exchange with the service. It has no
// menu bar: its commands are buttons, and the About entry of its context menu. It owns the service
// session for its whole life and remembers its outer size and the pane sizes.
class CMainFrame : public QMainWindow, public CHttpNotifyReceiver {
    Q_OBJECT

public:
    // The intervals of the two timers: the introduction and login shortly after the frame appears,
    // then the promotion refresh every minute.
    static constexpr int kStartDelayMs = 50;
    static constexpr int kPromotionRefreshMs = 60000;
    // The width of the status bar's second pane, which holds the progress bar.
    static constexpr int kProgressPaneWidth = 150;

    explicit CMainFrame(std::unique_ptr<CFrameSession> session);
    ~CMainFrame() override;

    // The outer size of a maximised window on the frame's screen.
    static QSize MaximisedSize();

    CFrameSession& Session() const { return *m_session; }
    bool IsPromotionRefreshRunning() const { return m_promotionTimer.isActive(); }
    void ShowAbout();

    // A progress report of an exchange: its text in the status bar, its share in the progress bar,
    // and the busy animation while it runs.
    void OnHttpProgress(CHttpConnection* connection) override;
    // The albums pane's list changed on the service (photos added or deleted): its counts are read
    // again, keeping the selected row.
    void OnAlbumsChanged();

    // Closes the frame once the running handler has returned. From now on the start sequence stops.
    void CloseLater();
    bool IsClosing() const { return m_closing; }

    // For tests and the screenshots: the status bar's text, the progress bar, the busy flag, the
    // splitters.
    QString StatusText() const;
    QProgressBar* ProgressBar() const { return m_progress; }
    bool IsBusy() const { return m_busy; }
    QSplitter* OuterSplitter() const { return m_outer; }
    CSplitterWndDyncreate* InnerSplitter() const { return m_inner; }
    CPaneAlbumsDlg* AlbumsPane() const { return m_albums; }
    CPaneSlidesDlg* SlidesPane() const { return m_slides; }
    CPanePhotoDlg* PhotoPane() const { return m_photo; }
    // While a blocking exchange keeps timers from running, the busy animation moves on from the
    // repaint hook.
    void ShowBusyFrame();

signals:
    // The member is logged in: the albums pane has built its tree and asked for the picture promotion.
    void LoggedIn();
    // Every minute after the login: the albums pane refreshes the picture promotion.
    void PromotionRefreshDue();

protected:
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateStatusBar();
    // The splitters and the panes, linked: album selections go down to the slides pane (posted, so
    // that the albums pane's handler has finished), photo selections on to the photo pane, changes
    // back up to the frame.
    void CreateClient();
    // Timer 1: the introduction unless the member skips it, then the login; a cancelled login closes
    // the program.
    void Start();
    void SetBusy(bool busy);
    // Keeps the outer size when the window manager's frame appears or changes: the inner size gives
    // way.
    void KeepOuterSize();
    // Once the client area has its size: the pane sizes, from the settings.
    void ApplyPaneSizes();
    QSize OuterSize() const;
    void SavePlacement();

    std::unique_ptr<CFrameSession> m_session;
    QSplitter* m_outer = nullptr;
    CSplitterWndDyncreate* m_inner = nullptr;
    CPaneAlbumsDlg* m_albums = nullptr;
    CPaneSlidesDlg* m_slides = nullptr;
    CPanePhotoDlg* m_photo = nullptr;
    QLabel* m_statusText = nullptr;
    QProgressBar* m_progress = nullptr;
    QBasicTimer m_startTimer;
    QBasicTimer m_promotionTimer;
    // The frame margins the inner size was last chosen with.
    QMargins m_margins;
    bool m_paneSizesApplied = false;
    bool m_busy = false;
    bool m_closing = false;
    bool m_closed = false;
};
