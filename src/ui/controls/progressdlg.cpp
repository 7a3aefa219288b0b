#include "ui/controls/progressdlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/stringtable.h"
#include "ui/controls/dialogunits.h"

using namespace Qt::StringLiterals;

CProgressDlg::CProgressDlg(int captionId)
{
    // The close box counts as Cancel (see closeEvent).
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    const CDialogUnits units(font());
    setFixedSize(units.Size(186, 65));
    m_status = new QLabel(this);
    m_status->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_status->setGeometry(units.Rect(14, 7, 158, 8));
    m_status->resize(m_status->width(), std::max(m_status->height(), m_status->fontMetrics().lineSpacing()));
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setGeometry(units.Rect(16, 20, 154, 13));
    m_cancel = new QPushButton(u"Cancel"_s, this);
    m_cancel->setGeometry(units.Rect(68, 44, 50, 14));
    connect(m_cancel, &QPushButton::clicked, this, &CProgressDlg::OnCancel);

    m_bar->setRange(m_low, m_high);
    m_bar->setValue(m_low);
    if (captionId != 0) {
        setWindowTitle(LoadString(captionId));
    }
}

CProgressDlg::~CProgressDlg()
{
    Destroy();
}

void CProgressDlg::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

bool CProgressDlg::Create(QWidget* owner)
{
    QWidget* top = owner ? owner->window() : nullptr;
    if (!top) {
        top = QApplication::activeModalWidget();
    }
    if (!top) {
        top = QApplication::activeWindow();
    }
    if (top == this) {
        top = nullptr;
    }
    if (top) {
        // A child window, so that it stays in front of its owner; it is enabled again on its own
        // after the owner (and so everything in it) is disabled.
        setParent(top, windowFlags());
        if (top->isEnabled()) {
            top->setEnabled(false);
            m_disabledOwner = top;
        }
        setEnabled(true);
    }
    m_bar->setRange(m_low, m_high);
    m_bar->setValue(m_low);
    show();
    activateWindow();
    if (!isVisible()) {
        Destroy();
        return false;
    }
    return true;
}

void CProgressDlg::Destroy()
{
    if (m_disabledOwner) {
        m_disabledOwner->setEnabled(true);
    }
    m_disabledOwner = nullptr;
    hide();
    // The owner keeps no hold on a window it no longer shows, so whoever created it decides its end.
    if (parentWidget()) {
        setParent(nullptr, windowFlags());
    }
}

void CProgressDlg::SetStatus(const QString& text)
{
    m_status->setText(text);
}

void CProgressDlg::SetRange(int low, int high)
{
    m_low = low;
    m_high = high;
    m_bar->setRange(low, high);
}

void CProgressDlg::SetPosition(int value)
{
    QCoreApplication::processEvents();
    m_bar->setValue(value);
}

bool CProgressDlg::CheckCancelled()
{
    QCoreApplication::processEvents();
    const bool cancelled = m_cancelled;
    m_cancelled = false;
    return cancelled;
}

int CProgressDlg::ImageProgress(void* user, int percent)
{
    static_cast<CProgressDlg*>(user)->SetPosition(percent);
    return 0;
}

int CProgressDlg::Position() const
{
    return m_bar->value();
}

QString CProgressDlg::Status() const
{
    return m_status->text();
}

void CProgressDlg::OnCancel()
{
    m_cancelled = true;
}

void CProgressDlg::reject()
{
    // Escape and the window's close box count as Cancel; the window stays until its owner is done.
    OnCancel();
}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    OnCancel();
    event->ignore();
}
