/*
 * Builds the note window from the dialog template's coordinates and uses the settings to decide
 * whether it appears at all. The constructor places the icon, a sunken frame, the text, the check
 * box and the buttons, then stretches the frame by as much as the text grew. ShowQuickNote reads
 * the note's flag before exec and writes it only after an accepted run.
 */
#include "ui/dialogs/quicknotedlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/settingsstore.h"
#include "app/stringtable.h"

using namespace Qt::StringLiterals;

CQuickNoteDlg::CQuickNoteDlg(const QString& noteText, int noteNumber, bool hideCancel, QWidget* parent)
    : CTemplateDialog(parent, u"Quick Note"_s, 257, 105),
      m_noteText(noteText.isEmpty() ? LoadString(noteNumber) : noteText), m_noteNumber(noteNumber),
      m_hideCancel(hideCancel)
{
    auto* icon = new QLabel(this);
    // The icon takes the style's own message-box size, so it matches the desktop's other notes.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(icon, 7, 9, 24, 24);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    Place(frame, 36, 7, 214, 68);
    m_text = AddText(m_noteText, 42, 12, 202, 58);

    m_dontShowAgain = AddCheckBox(u"Don't show me this note again"_s, 7, 86, 130, 10);
    m_ok = AddOkButton(u"OK"_s, 143, 84, 50, 14);
    m_cancel = AddCancelButton(u"Cancel"_s, 200, 84, 50, 14);

    // The lone OK button moves to where Cancel sat, at the right edge.
    if (m_hideCancel) {
        m_cancel->hide();
        m_ok->setGeometry(m_cancel->geometry());
    }
    // The frame grows with the text it holds.
    const int before = m_text->height();
    // The label's height is read first, so the frame grows by exactly the label's gain: a label
    // that goes from 80 to 112 pixels makes the frame 32 pixels taller.
    GrowToFit(m_text);
    frame->resize(frame->width(), frame->height() + m_text->height() - before);
}

CQuickNoteDlg::~CQuickNoteDlg() = default;

int CQuickNoteDlg::ShowQuickNote()
{
    const QString name = settings::QuickNoteValue(m_noteNumber);
    const QString section = QString::fromUtf16(settings::QuickNotesSection);
    // Any nonzero value counts as silenced; the fallback is used when nothing is stored under this
    // note's name.
    if (Settings().ReadInt(section, name, settings::QuickNoteFallback) != 0) {
        return QDialog::Accepted;
    }
    const int result = exec();
    // A cancelled run writes nothing, even with the box checked.
    if (result == QDialog::Accepted && m_dontShowAgain->isChecked()) {
        Settings().WriteInt(section, name, 1);
    }
    return result;
}
