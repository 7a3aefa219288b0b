/*
 * Builds dialogs laid out in dialog units measured in the dialog's own font. The constructor fixes
 * the dialog's size, and each Add method creates a control as a direct child of the dialog, places
 * it through Place and returns it for the caller to connect. Group boxes are lowered behind the
 * controls drawn over them, and radio buttons share one QButtonGroup until a call starts a new
 * one. GrowToFit, called once a label's text is known, lengthens the label and moves every lower
 * control and the dialog's bottom by the same amount.
 */
#include "ui/controls/templatedialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/controls/hyperlinkstatic.h"

CTemplateDialog::CTemplateDialog(QWidget* parent, const QString& title, int cx, int cy)
    : QDialog(parent), m_units(font())
{
    // No "?" help button in the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(title);
    setFixedSize(m_units.Size(cx, cy));
}

CTemplateDialog::~CTemplateDialog() = default;

void CTemplateDialog::Place(QWidget* control, int x, int y, int cx, int cy) const
{
    control->setGeometry(m_units.Rect(x, y, cx, cy));
}

QLabel* CTemplateDialog::AddText(const QString& text, int x, int y, int cx, int cy, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, this);
    // Plain text, so markup and ampersands in the string are shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    // A text taller than one line of the font is a paragraph.
    label->setWordWrap(cy >= 16);
    Place(label, x, y, cx, cy);
    // Runs after Place, because it corrects the height Place gave.
    KeepOneLine(label);
    return label;
}

QPushButton* CTemplateDialog::AddButton(const QString& text, int x, int y, int cx, int cy)
{
    auto* button = new QPushButton(text, this);
    // With auto-default off, focusing this button does not make it take Enter; only the button set
    // as default by AddOkButton does.
    button->setAutoDefault(false);
    Place(button, x, y, cx, cy);
    return button;
}

QPushButton* CTemplateDialog::AddOkButton(const QString& text, int x, int y, int cx, int cy)
{
    QPushButton* button = AddButton(text, x, y, cx, cy);
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &CTemplateDialog::accept);
    return button;
}

QPushButton* CTemplateDialog::AddCancelButton(const QString& text, int x, int y, int cx, int cy)
{
    QPushButton* button = AddButton(text, x, y, cx, cy);
    connect(button, &QPushButton::clicked, this, &CTemplateDialog::reject);
    return button;
}

QCheckBox* CTemplateDialog::AddCheckBox(const QString& text, int x, int y, int cx, int cy)
{
    auto* box = new QCheckBox(text, this);
    Place(box, x, y, cx, cy);
    return box;
}

QLineEdit* CTemplateDialog::AddEdit(int x, int y, int cx, int cy)
{
    auto* edit = new QLineEdit(this);
    Place(edit, x, y, cx, cy);
    return edit;
}

QPlainTextEdit* CTemplateDialog::AddMultiLineEdit(int x, int y, int cx, int cy)
{
    auto* edit = new QPlainTextEdit(this);
    // Tab moves to the next control instead of typing a tab, and lines wrap at the edit's width,
    // so no horizontal bar is needed.
    edit->setTabChangesFocus(true);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Place(edit, x, y, cx, cy);
    return edit;
}

QListWidget* CTemplateDialog::AddListBox(int x, int y, int cx, int cy)
{
    auto* list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(false);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(true);
    Place(list, x, y, cx, cy);
    return list;
}

QRadioButton* CTemplateDialog::AddRadioButton(const QString& text, int x, int y, int cx, int cy,
                                              bool startsGroup)
{
    // Radio buttons sit on the dialog itself, not on the group frames drawn around them, so their
    // grouping is kept by a button group rather than by their parent.
    if (startsGroup || !m_radioGroup) {
        m_radioGroup = new QButtonGroup(this);
        m_radioGroup->setExclusive(true);
    }
    auto* button = new QRadioButton(text, this);
    // Exclusivity comes from the button group, not from Qt's per-parent grouping, which would join
    // every radio button on the dialog.
    button->setAutoExclusive(false);
    // The id is the button's position in its group: the first gets 0, the next 1, so checkedId
    // gives the chosen position.
    m_radioGroup->addButton(button, int(m_radioGroup->buttons().size()));
    Place(button, x, y, cx, cy);
    return button;
}

QGroupBox* CTemplateDialog::AddGroup(const QString& title, int x, int y, int cx, int cy)
{
    auto* group = new QGroupBox(title, this);
    Place(group, x, y, cx, cy);
    // The group is a frame drawn behind the controls that sit on it, not their parent.
    group->lower();
    return group;
}

CHyperlinkStatic* CTemplateDialog::AddLink(const QString& text, int x, int y, int cx, int cy,
                                           Qt::Alignment alignment)
{
    auto* link = new CHyperlinkStatic(text, this);
    link->setAlignment(alignment);
    Place(link, x, y, cx, cy);
    return link;
}

void CTemplateDialog::KeepOneLine(QLabel* text)
{
    // Mapping rounds each edge to a pixel, which can leave a one-line text a pixel short of its font.
    text->resize(text->width(), std::max(text->height(), text->fontMetrics().lineSpacing()));
}

void CTemplateDialog::GrowToFit(QLabel* text)
{
    // A wrapping label needs the height of its text at its current width; a one-line label needs
    // its size hint.
    const int needed = text->wordWrap() ? text->heightForWidth(text->width()) : text->sizeHint().height();
    const int extra = needed - text->height();
    if (extra <= 0) {
        return;
    }
    // bottom() is top + height - 1, so only controls starting below the label are moved; one that
    // starts at or above it, such as a group frame around it, neither moves nor grows.
    const int oldBottom = text->geometry().bottom();
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control != text && !control->isWindow() && control->y() > oldBottom) {
            // For a label 20 pixels high that needs 33, extra is 13, and each control below moves
            // down 13 pixels.
            control->move(control->x(), control->y() + extra);
        }
    }
    text->resize(text->width(), needed);
    // The size was fixed by the constructor, so it is fixed again with the extra height.
    setFixedSize(width(), height() + extra);
}
