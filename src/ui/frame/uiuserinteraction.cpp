/*
 * Answers the user-interaction seam with Qt widgets. Each box and dialog is parented by
 * DialogParent, so it sits over whatever modal or active window is in front, or else over the main
 * window. The main window is held through a QPointer, which empties when that window is destroyed.
 * Message boxes map the seam's icons, buttons and answers to QMessageBox ones, and progress
 * windows come back as owning handles that destroy their dialog. The wait cursor is counted, so
 * each BeginWaitCursor pairs with one EndWaitCursor, and the destructor pops whatever is still
 * pushed.
 */
#include "ui/frame/uiuserinteraction.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/clientapp.h"
#include "ui/dialogs/connectionerrordlg.h"
#include "ui/dialogs/messagedlg.h"
#include "ui/dialogs/optionsdlg.h"
#include "ui/frame/mainframe.h"
#include "ui/controls/progressdlg.h"

using namespace Qt::StringLiterals;

namespace {

QMessageBox::Icon BoxIcon(CUserInteraction::Icon icon)
{
    switch (icon) {
    case CUserInteraction::Icon::Information:
        return QMessageBox::Information;
    case CUserInteraction::Icon::Question:
        return QMessageBox::Question;
    case CUserInteraction::Icon::Stop:
        return QMessageBox::Critical;
    case CUserInteraction::Icon::Exclamation:
    case CUserInteraction::Icon::None:
        // A box without an icon of its own shows the exclamation mark.
        return QMessageBox::Warning;
    }
    // Reached only for a value outside the enumeration.
    return QMessageBox::Warning;
}

QMessageBox::StandardButton BoxButton(CUserInteraction::Answer answer)
{
    switch (answer) {
    case CUserInteraction::Answer::Ok:
        return QMessageBox::Ok;
    case CUserInteraction::Answer::Cancel:
        return QMessageBox::Cancel;
    case CUserInteraction::Answer::Yes:
        return QMessageBox::Yes;
    case CUserInteraction::Answer::No:
        return QMessageBox::No;
    }
    // Reached only for a value outside the enumeration.
    return QMessageBox::Ok;
}

// The progress window of the seam: the dialog lives as long as the handle.
class CUiProgressWindow : public CProgressWindow {
public:
    explicit CUiProgressWindow(std::unique_ptr<CProgressDlg> dialog) : m_dialog(std::move(dialog)) {}
    // Destroy runs before the owned dialog itself is deleted by the unique pointer.
    ~CUiProgressWindow() override { m_dialog->Destroy(); }

    void SetStatus(const QString& text) override { m_dialog->SetStatus(text); }
    void SetRange(int low, int high) override { m_dialog->SetRange(low, high); }
    void SetPosition(int value) override { m_dialog->SetPosition(value); }
    bool CheckCancelled() override { return m_dialog->CheckCancelled(); }

private:
    std::unique_ptr<CProgressDlg> m_dialog;
};

} // namespace

CUiUserInteraction::CUiUserInteraction() = default;

CUiUserInteraction::~CUiUserInteraction()
{
    // Override cursors stack in Qt, so every cursor this object pushed is popped, which leaves the
    // cursor as this object found it.
    while (m_waitCursorDepth > 0) {
        EndWaitCursor();
    }
}

QWidget* CUiUserInteraction::DialogParent() const
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return m_mainWindow;
}

CUserInteraction::Answer CUiUserInteraction::ShowMessage(const QString& text, Icon icon, Buttons buttons,
                                                         Answer defaultAnswer)
{
    QMessageBox::StandardButtons choices = QMessageBox::Ok;
    if (buttons == Buttons::OkCancel) {
        choices = QMessageBox::Ok | QMessageBox::Cancel;
    } else if (buttons == Buttons::YesNo) {
        choices = QMessageBox::Yes | QMessageBox::No;
    }
    QMessageBox box(BoxIcon(icon), QString::fromUtf16(CClientApp::kAppName), text, choices, DialogParent());
    // The text is shown as written and is never read as rich text.
    box.setTextFormat(Qt::PlainText);
    // A question that names no default of its own may confirm something that cannot be undone: No.
    if (buttons == Buttons::YesNo && defaultAnswer != Answer::Yes) {
        defaultAnswer = Answer::No;
    }
    // When the buttons lack the default answer, such as Cancel for an Ok-only box, button returns
    // null and the box keeps its own default.
    if (auto* preferred = qobject_cast<QPushButton*>(box.button(BoxButton(defaultAnswer)))) {
        box.setDefaultButton(preferred);
    }
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Any other result, Ok included, counts as Ok.
    default:
        return Answer::Ok;
    }
}

void CUiUserInteraction::ShowLinkMessage(const QString& text, const QString& linkText,
                                         const QString& linkTarget)
{
    CMessageDlg dialog(text, linkText, linkTarget, DialogParent());
    dialog.exec();
}

CUserInteraction::ConnectionChoice CUiUserInteraction::AskConnectionError()
{
    CConnectionErrorDlg dialog(DialogParent());
    return CConnectionErrorDlg::ChoiceOf(dialog.exec());
}

bool CUiUserInteraction::EditProxySettings()
{
    COptionsDlg dialog(DialogParent());
    return dialog.exec() == QDialog::Accepted;
}

std::unique_ptr<CProgressWindow> CUiUserInteraction::OpenProgressWindow(const QString& caption)
{
    auto dialog = std::make_unique<CProgressDlg>();
    dialog->SetCaption(caption);
    // On failure the dialog is deleted with the local pointer, and the caller gets null.
    if (!dialog->Create(DialogParent())) {
        return nullptr;
    }
    return std::make_unique<CUiProgressWindow>(std::move(dialog));
}

bool CUiUserInteraction::IsMainWindowActive()
{
    // False once the main window is gone or if it was never set.
    return m_mainWindow && m_mainWindow->isActiveWindow();
}

void CUiUserInteraction::BeginWaitCursor()
{
    ++m_waitCursorDepth;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void CUiUserInteraction::EndWaitCursor()
{
    // An unmatched call is ignored, so it never pops a cursor this object did not push.
    if (m_waitCursorDepth == 0) {
        return;
    }
    --m_waitCursorDepth;
    QGuiApplication::restoreOverrideCursor();
}

void CUiUserInteraction::RequestCloseMainWindow()
{
    if (!m_mainWindow) {
        return;
    }
    // Queued: the window closes once the handler that asked has returned. The frame also stops its
    // start sequence at once.
    if (auto* frame = qobject_cast<CMainFrame*>(m_mainWindow.data())) {
        frame->CloseLater();
        return;
    }
    // Any other window is closed through a queued call, for the same reason.
    QMetaObject::invokeMethod(m_mainWindow, &QWidget::close, Qt::QueuedConnection);
}

void CUiUserInteraction::RepaintWhileWaiting()
{
    if (auto* frame = qobject_cast<CMainFrame*>(m_mainWindow.data())) {
        // The animation's due frame is computed first, so its update request is among those
        // delivered below.
        frame->ShowBusyFrame();
    }
    // Layout requests go first, so widgets are in place before they paint. A null receiver
    // delivers them for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}
