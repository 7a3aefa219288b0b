#pragma once

#include <QDialog>

#include "ui/controls/dialogunits.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class CHyperlinkStatic;

// A dialog laid out like a dialog template: a fixed size and fixed control rectangles in dialog units
// of the dialog's font (the desktop's default interface font).
class CTemplateDialog : public QDialog {
    Q_OBJECT

public:
    // Title and size in dialog units.
    CTemplateDialog(QWidget* parent, const QString& title, int cx, int cy);
    ~CTemplateDialog() override;

    const CDialogUnits& Units() const { return m_units; }

protected:
    void Place(QWidget* control, int x, int y, int cx, int cy) const;
    // A static text; one that is taller than a line wraps its words.
    QLabel* AddText(const QString& text, int x, int y, int cx, int cy,
                    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    QPushButton* AddButton(const QString& text, int x, int y, int cx, int cy);
    // The default button, which closes the dialog with OK (accept), and the one that cancels it.
    QPushButton* AddOkButton(const QString& text, int x, int y, int cx, int cy);
    QPushButton* AddCancelButton(const QString& text, int x, int y, int cx, int cy);
    QCheckBox* AddCheckBox(const QString& text, int x, int y, int cx, int cy);
    QLineEdit* AddEdit(int x, int y, int cx, int cy);
    // An edit of several lines that wraps its words; Tab moves on to the next control, as in every
    // other box of a dialog.
    QPlainTextEdit* AddMultiLineEdit(int x, int y, int cx, int cy);
    // A list of lines in the order they are added, one selectable at a time, with a vertical scroll
    // bar when the lines need one.
    QListWidget* AddListBox(int x, int y, int cx, int cy);
    // A radio button of the current group; startsGroup opens a new group (the first radio button of
    // a dialog always does). Checking one button of a group unchecks the others of that group only.
    QRadioButton* AddRadioButton(const QString& text, int x, int y, int cx, int cy, bool startsGroup = false);
    QGroupBox* AddGroup(const QString& title, int x, int y, int cx, int cy);
    CHyperlinkStatic* AddLink(const QString& text, int x, int y, int cx, int cy,
                              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    // Texts that come from elsewhere (the service, the string table) may need more lines than the
    // template gives them: the text grows to show all of them, and the dialog and every control below
    // the text move down by as much.
    void GrowToFit(QLabel* text);
    // A text is never shorter than one line of its font.
    static void KeepOneLine(QLabel* text);

private:
    CDialogUnits m_units;
    QButtonGroup* m_radioGroup = nullptr;
};
