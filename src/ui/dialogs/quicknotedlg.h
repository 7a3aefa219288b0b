#pragma once

#include "ui/controls/templatedialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

// "Quick Note": a note the member can silence for good with "Don't show me this note again". Notes are
// known by their number; a silenced note is remembered in the settings.
class CQuickNoteDlg : public CTemplateDialog {
    Q_OBJECT

public:
    // An empty text is replaced by the string-table text whose number is the note's number. With hide
    // cancel set, only OK is offered.
    CQuickNoteDlg(const QString& noteText, int noteNumber, bool hideCancel, QWidget* parent = nullptr);
    ~CQuickNoteDlg() override;

    // Shows the note unless the member silenced it (then OK at once, without a window) and returns the
    // dialog's result. OK with the box checked silences the note; Cancel never does.
    int ShowQuickNote();

    QString NoteText() const { return m_noteText; }
    QCheckBox* DontShowAgainBox() const { return m_dontShowAgain; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    QString m_noteText;
    int m_noteNumber;
    bool m_hideCancel;
    QLabel* m_text;
    QCheckBox* m_dontShowAgain;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
