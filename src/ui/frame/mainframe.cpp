/*
 * Runs the main window's life. Construction sizes and centres the frame from the stored outer
 * size, builds the status bar and the splitter panes, and registers the frame for the session's
 * progress reports. A short timer then starts the introduction and the login. Progress reports
 * drive the status text, the progress bar and the albums pane's busy state. Show, move and resize
 * events keep the outer size steady as the frame margins change, and the stored pane sizes are
 * applied once after the first show. Closing saves the placement and stops both timers, and the
 * destructor tears down the panes while the session still exists.
 */
#include "ui/frame/mainframe.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimerEvent>

#include "app/clientapp.h"
#include "app/settingsstore.h"
#include "app/stringtable.h"
#include "community/community.h"
#include "net/httpconnection.h"
#include "ui/controls/useraction.h"
#include "ui/dialogs/aboutdlg.h"
#include "ui/dialogs/introdlg.h"
#include "ui/dialogs/logindlg.h"
#include "ui/frame/framelayout.h"
#include "ui/frame/framesession.h"
#include "ui/frame/splitterwnddyncreate.h"
#include "ui/frame/windowmetrics.h"
#include "ui/panes/panealbumsdlg.h"
#include "ui/panes/panephotodlg.h"
#include "ui/panes/paneslidesdlg.h"

CMainFrame::CMainFrame(std::unique_ptr<CFrameSession> session) : m_session(std::move(session))
{
    setWindowTitle(QString::fromUtf16(CClientApp::kWindowTitle));
    // Sizes are stored as outer sizes; the window manager's frame takes its part of them.
    const QSize stored(Settings().Read(settings::MainCx), Settings().Read(settings::MainCy));
    // The choice is made in outer terms; the margins measured next are taken off to get the inner
    // size that resize expects.
    const QSize outer = ChooseFrameSize(stored, MaximisedSize());
    m_margins = WindowMetrics().FrameMargins(*this);
    resize(outer.shrunkBy(m_margins));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Centring uses the outer size, so the whole window, frame included, sits in the middle of
        // the available area.
        move(available.center() - QPoint(outer.width() / 2, outer.height() / 2));
    }

    CreateStatusBar();

    // The desktop offers no window menu to extend: the About entry lives in the frame's context menu,
    // and F1 opens it as well.
    const QString aboutText = LoadString(ids::AboutMenuEntry);
    // Without a string there is no entry, and the context menu stays off rather than opening
    // empty.
    if (!aboutText.isEmpty()) {
        auto* about = new QAction(aboutText, this);
        about->setShortcut(QKeySequence(Qt::Key_F1));
        connect(about, &QAction::triggered, this, &CMainFrame::ShowAbout);
        addAction(about);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }

    // Every exchange of the session reports here, so that a blocking call shows in the status bar.
    m_session->Community().SetNotifyWindow(this);
    CreateClient();
    // The start runs later from the event loop, once the constructor has returned and the frame
    // can be shown.
    m_startTimer.start(kStartDelayMs, this);
}

CMainFrame::~CMainFrame()
{
    // A frame destroyed without a close event and before its pane sizes were applied writes
    // nothing, so the stored sizes stay as they were.
    if (!m_closed && m_paneSizesApplied) {
        SavePlacement();
    }
    // The session is a member and outlives this body, so it stops reporting to the frame first.
    m_session->Community().SetNotifyWindow(nullptr);
    // The panes work with the session: they go first. A transfer that reports while they go finds no
    // pane to pass the busy state on to.
    m_albums = nullptr;
    m_slides = nullptr;
    m_photo = nullptr;
    // The central widget is deleted here while m_session still exists; otherwise QMainWindow would
    // delete it only after the members, the session among them, are gone.
    std::unique_ptr<QWidget> client(takeCentralWidget());
    client.reset();
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    m_statusText = new QLabel(LoadString(ids::Ready), bar);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    // With a minimum width of 1, a long text is cut short instead of widening the window.
    m_statusText->setMinimumWidth(1);
    bar->addWidget(m_statusText, 1);
    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(kProgressPaneWidth);
    bar->addPermanentWidget(m_progress);
}

void CMainFrame::CreateClient()
{
    m_outer = new QSplitter(Qt::Vertical, this);
    m_outer->setObjectName(QStringLiteral("outerSplitter"));
    m_outer->setChildrenCollapsible(false);
    CCommunity& community = m_session->Community();
    m_albums = new CPaneAlbumsDlg(community, m_outer);
    m_inner = new CSplitterWndDyncreate(m_outer);
    // The slides and photo panes start without a parent; SetPanes adds them to the inner splitter,
    // which then owns them.
    m_slides = new CPaneSlidesDlg(community);
    m_photo = new CPanePhotoDlg(community);
    m_inner->SetPanes(m_slides, m_photo);
    m_outer->addWidget(m_albums);
    m_outer->addWidget(m_inner);
    // The lower row takes what the window gains or loses, so the albums pane keeps its height.
    m_outer->setStretchFactor(0, 0);
    m_outer->setStretchFactor(1, 1);
    setCentralWidget(m_outer);

    m_albums->SetProgressReceiver(this);
    m_slides->SetProgressReceiver(this);
    m_photo->SetProgressReceiver(this);
    connect(m_albums, &CPaneAlbumsDlg::AlbumSelected, m_slides, &CPaneSlidesDlg::OnAlbumSelected,
            Qt::QueuedConnection);
    connect(m_slides, &CPaneSlidesDlg::AlbumSelected, m_photo, &CPanePhotoDlg::OnAlbumSelected);
    connect(m_slides, &CPaneSlidesDlg::EditRequested, m_photo, &CPanePhotoDlg::OnEditPhoto);
    connect(m_photo, &CPanePhotoDlg::PhotosChanged, m_slides, &CPaneSlidesDlg::OnPhotosChanged);
    // This is queued too, so the refresh runs after the slides pane's handler has returned.
    connect(m_slides, &CPaneSlidesDlg::AlbumsChanged, this, &CMainFrame::OnAlbumsChanged,
            Qt::QueuedConnection);
    connect(m_slides, &CPaneSlidesDlg::StatusText, m_statusText, &QLabel::setText);
}

QSize CMainFrame::MaximisedSize()
{
    return WindowMetrics().MaximisedSize();
}

void CMainFrame::ShowAbout()
{
    CAboutDlg about(this);
    about.exec();
}

QString CMainFrame::StatusText() const
{
    return m_statusText->text();
}

void CMainFrame::OnHttpProgress(CHttpConnection* connection)
{
    m_statusText->setText(connection->StatusText());
    m_progress->setValue(
        ProgressPercent(connection->Transferred(), connection->ContentLength(), connection->Done()));
    if (connection->Done()) {
        // Done always clears busy, but busy is set only by the first running report, not again by
        // each one after it.
        SetBusy(false);
    } else if (!m_busy) {
        SetBusy(true);
    }
}

void CMainFrame::SetBusy(bool busy)
{
    m_busy = busy;
    // During destruction the panes are null, so a late report only updates the flag.
    if (m_albums) {
        m_albums->SetBusy(busy);
    }
}

void CMainFrame::ShowBusyFrame()
{
    if (m_busy && m_albums) {
        m_albums->ShowBusyFrame();
    }
}

void CMainFrame::OnAlbumsChanged()
{
    if (IsClosing() || !m_albums) {
        return;
    }
    RunUserAction([this] { m_albums->RefreshAlbumList(m_albums->SelectedAlbumRow()); });
}

void CMainFrame::CloseLater()
{
    m_closing = true;
    // m_closing is set at once so the start sequence stops at its next check, while the close
    // itself is queued until the running handler returns.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_startTimer.timerId()) {
        // QBasicTimer repeats, so it is stopped before Start; otherwise the modal intro or login
        // would let it fire again.
        m_startTimer.stop();
        RunUserAction([this] { Start(); });
    } else if (event->timerId() == m_promotionTimer.timerId()) {
        m_albums->RequestImagePromo();
        emit PromotionRefreshDue();
    } else {
        QMainWindow::timerEvent(event);
    }
}

void CMainFrame::Start()
{
    KeepOuterSize();
    // A value of 0 means the intro was never skipped; the member's choice in it is written back
    // each time.
    if (Settings().Read(settings::SkipIntro) == 0) {
        CIntroDlg intro(this);
        intro.exec();
        Settings().Write(settings::SkipIntro, intro.Skip() ? 1 : 0);
        if (IsClosing()) {
            return;
        }
    }

    CLoginDlg login(*m_session, this);
    // A false result closes the frame, and the start goes no further.
    if (!login.RunLogin()) {
        close();
        return;
    }
    // Quit in the Connection Error dialog, a required update declined or an update started: the frame
    // is closing, and nothing more of the start may ask the service or the member anything.
    if (IsClosing()) {
        return;
    }
    // Each step that may talk to the service is followed by a closing check, because a dialog
    // inside it may have started closing the frame.
    m_albums->BuildUserTree();
    if (IsClosing()) {
        return;
    }
    m_albums->RequestImagePromo();
    emit LoggedIn();
    // FirstRun is written as 1 right after NewInstall, so NewInstall runs once for each settings
    // store.
    if (Settings().Read(settings::FirstRun) == 0) {
        m_session->NewInstall();
        Settings().Write(settings::FirstRun, 1);
    }
    if (!IsClosing()) {
        m_promotionTimer.start(kPromotionRefreshMs, this);
    }
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    KeepOuterSize();
    // The call is queued so the sizes are applied after the pending layout pass; ApplyPaneSizes
    // ignores any call after the first.
    if (!m_paneSizesApplied) {
        // After the layout has given the client area its size.
        QMetaObject::invokeMethod(this, &CMainFrame::ApplyPaneSizes, Qt::QueuedConnection);
    }
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    KeepOuterSize();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    KeepOuterSize();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The check is needed because a palette change can arrive before CreateClient has made the
    // panes or after the destructor has cleared them.
    if (event->type() == QEvent::PaletteChange && m_slides && m_photo) {
        // The thumbnails and the photo are drawn with the palette: at once, without erasing.
        m_slides->repaint();
        m_photo->repaint();
    }
}

void CMainFrame::KeepOuterSize()
{
    // Maximised, full-screen and minimised sizes belong to the window manager; only a normal
    // window is corrected.
    if (!isVisible() ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
        return;
    }
    const QMargins margins = WindowMetrics().FrameMargins(*this);
    // If the margins have not changed, nothing is done, which also ends the resizeEvent that the
    // resize below triggers.
    if (margins == m_margins) {
        return;
    }
    // For example, an inner 800 x 560 with old margins of 0 and new margins of 4/30/4/4 keeps the
    // outer 800 x 560 and becomes 792 x 526 inside.
    const QSize outer = size().grownBy(m_margins);
    // The margins are updated before the resize, so the resize event it causes finds them equal
    // and returns.
    m_margins = margins;
    resize(outer.shrunkBy(margins));
}

void CMainFrame::ApplyPaneSizes()
{
    if (m_paneSizesApplied || !isVisible()) {
        return;
    }
    m_paneSizesApplied = true;
    const int height = m_outer->height();
    const int top = TopPaneHeight(Settings().Read(settings::TopCy), height);
    // With a 500-pixel splitter, a 5-pixel handle and nothing stored, the top pane gets 165 and
    // the lower row 330; max stops a negative size when the handle and the top pane exceed the
    // height.
    m_outer->setSizes({top, std::max(height - m_outer->handleWidth() - top, 0)});
    const int width = m_inner->width();
    const int left = LeftPaneWidth(Settings().Read(settings::BottomLeftCx), width);
    m_inner->setSizes({left, std::max(width - m_inner->handleWidth() - left, 0)});
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Only the first close event saves, and a later one writes nothing.
    if (!m_closed) {
        SavePlacement();
    }
    m_closing = true;
    m_closed = true;
    // Both timers stop, so neither the start nor the promotion refresh runs on a closed frame.
    m_startTimer.stop();
    m_promotionTimer.stop();
    QMainWindow::closeEvent(event);
}

QSize CMainFrame::OuterSize() const
{
    // A maximised or full-screen window is stored as the maximised outer size, not as its current
    // geometry.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        return MaximisedSize();
    }
    // A minimised window keeps the size it has when shown normally.
    return normalGeometry().size().grownBy(m_margins);
}

void CMainFrame::SavePlacement()
{
    const QSize outer = OuterSize();
    Settings().Write(settings::MainCx, outer.width());
    Settings().Write(settings::MainCy, outer.height());
    // Until ApplyPaneSizes has run, the panes have sizes chosen by the layout, not by the member,
    // so those are not written.
    if (m_paneSizesApplied) {
        Settings().Write(settings::TopCy, m_albums->height());
        Settings().Write(settings::BottomLeftCx, m_slides->width());
    }
}
