#include "ui/frame/mainframe.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimerEvent>

#include "ui/dialogs/aboutdlg.h"
#include "app/clientapp.h"
#include "app/settingsstore.h"
#include "app/stringtable.h"
#include "ui/dialogs/introdlg.h"
#include "ui/dialogs/logindlg.h"
#include "ui/dialogs/loginsession.h"

CMainFrame::CMainFrame(std::unique_ptr<CLoginSession> session) : m_session(std::move(session))
{
    setWindowTitle(QString::fromUtf16(CClientApp::kWindowTitle));
    const QSize stored(Settings().Read(settings::MainCx), Settings().Read(settings::MainCy));
    resize(ChooseSize(stored, MaximisedSize()));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(width() / 2, height() / 2));
    }

    // The desktop offers no window menu to extend: the About entry lives in the frame's context menu,
    // and F1 opens it as well.
    const QString aboutText = LoadString(ids::AboutMenuEntry);
    if (!aboutText.isEmpty()) {
        auto* about = new QAction(aboutText, this);
        about->setShortcut(QKeySequence(Qt::Key_F1));
        connect(about, &QAction::triggered, this, &CMainFrame::ShowAbout);
        addAction(about);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }

    m_startTimer.start(kStartDelayMs, this);
}

CMainFrame::~CMainFrame() = default;

QSize CMainFrame::ChooseSize(QSize stored, QSize maximised)
{
    if (stored.width() < 480 || stored.height() < 360) {
        return {std::min(maximised.width(), 800), std::min(maximised.height(), 600)};
    }
    return stored;
}

QSize CMainFrame::MaximisedSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(800, 600);
}

void CMainFrame::ShowAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CMainFrame::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_startTimer.timerId()) {
        m_startTimer.stop();
        Start();
    } else if (event->timerId() == m_promotionTimer.timerId()) {
        emit PromotionRefreshDue();
    } else {
        QMainWindow::timerEvent(event);
    }
}

void CMainFrame::Start()
{
    if (Settings().Read(settings::SkipIntro) == 0) {
        CIntroDlg intro(this);
        intro.exec();
        Settings().Write(settings::SkipIntro, intro.Skip() ? 1 : 0);
        if (m_closed) {
            return;
        }
    }

    CLoginDlg login(*m_session, this);
    if (!login.RunLogin()) {
        close();
        return;
    }
    if (m_closed) {
        return;
    }
    emit LoggedIn();
    if (Settings().Read(settings::FirstRun) == 0) {
        m_session->NewInstall();
        Settings().Write(settings::FirstRun, 1);
    }
    // A required update declined or started during the login has closed the frame already.
    if (!m_closed) {
        m_promotionTimer.start(kPromotionRefreshMs, this);
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    SavePlacement();
    m_closed = true;
    m_startTimer.stop();
    m_promotionTimer.stop();
    QMainWindow::closeEvent(event);
}

void CMainFrame::SavePlacement()
{
    const QSize outer = isMaximized() ? MaximisedSize() : frameGeometry().size();
    Settings().Write(settings::MainCx, outer.width());
    Settings().Write(settings::MainCy, outer.height());
}
