/*
 * Edits the caller's photo list in place before upload. The list box mirrors the photos; selecting
 * one fills the title and caption boxes and the preview, and typing writes straight back into that
 * photo. Turns, mirrors and crops go through the flow, which first swaps the photo's path for a
 * temporary copy and then saves the edited picture over that copy. Rows are always checked against
 * the photo list, since the list box may have no selection.
 */
#include "ui/dialogs/addphotosdlg.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/screencolors.h"
#include "app/stringtable.h"
#include "app/userinteraction.h"
#include "image/imageholder.h"
#include "ui/controls/imagepreviewwnd.h"
#include "ui/controls/useraction.h"
#include "ui/dialogs/addphotosflow.h"
#include "ui/dialogs/cropdlg.h"

using namespace Qt::StringLiterals;

CAddPhotosDlg::CAddPhotosDlg(CAddPhotosFlow& flow, CPhotoList& photos, QWidget* parent)
    : CTemplateDialog(parent, u"Add Photos"_s, 365, 193), m_flow(flow), m_photos(photos)
{
    // Each rectangle is given in the template's dialog units. The list, boxes and preview are
    // created directly and placed with Place.
    AddText(u"Photos To Upload:"_s, 7, 7, 60, 8);
    m_list = new QListWidget(this);
    Place(m_list, 7, 17, 70, 126);
    m_remove = AddButton(u"Remove From List"_s, 7, 147, 70, 14);
    AddText(u"Title"_s, 85, 7, 40, 8);
    m_title = new QPlainTextEdit(this);
    // Tab leaves the box instead of typing a tab character.
    m_title->setTabChangesFocus(true);
    Place(m_title, 85, 17, 104, 44);
    AddText(u"Caption"_s, 85, 66, 40, 8);
    m_caption = new QPlainTextEdit(this);
    m_caption->setTabChangesFocus(true);
    Place(m_caption, 85, 76, 104, 84);
    m_preview = new CImagePreviewWnd(this);
    m_preview->SetBorder(false);
    m_preview->SetBackground(palette().color(QPalette::Button));
    Place(m_preview, 198, 7, 160, 119);
    m_rotateLeft = AddButton(u"Rotate Left"_s, 198, 129, 50, 14);
    m_rotateRight = AddButton(u"Rotate Right"_s, 253, 129, 50, 14);
    m_crop = AddButton(u"Crop..."_s, 308, 129, 50, 14);
    m_flipHorizontal = AddButton(u"Flip Horizontal"_s, 198, 147, 50, 14);
    m_flipVertical = AddButton(u"Flip Vertical"_s, 253, 147, 50, 14);
    m_ok = AddOkButton(u"OK"_s, 253, 172, 50, 14);
    m_cancel = AddCancelButton(u"Cancel"_s, 308, 172, 50, 14);

    connect(m_list, &QListWidget::currentRowChanged, this, &CAddPhotosDlg::ShowPhoto);
    connect(m_title, &QPlainTextEdit::textChanged, this, &CAddPhotosDlg::OnTitleChanged);
    connect(m_caption, &QPlainTextEdit::textChanged, this, &CAddPhotosDlg::OnCaptionChanged);
    connect(m_remove, &QPushButton::clicked, this, &CAddPhotosDlg::OnRemove);
    connect(m_rotateLeft, &QPushButton::clicked, this, [this] { OnEdit(Edit::RotateLeft); });
    connect(m_rotateRight, &QPushButton::clicked, this, [this] { OnEdit(Edit::RotateRight); });
    connect(m_flipHorizontal, &QPushButton::clicked, this, [this] { OnEdit(Edit::FlipHorizontal); });
    connect(m_flipVertical, &QPushButton::clicked, this, [this] { OnEdit(Edit::FlipVertical); });
    connect(m_crop, &QPushButton::clicked, this, &CAddPhotosDlg::OnCrop);

    // Selects the first photo, or none when the list is empty.
    FillList(0);
}

CAddPhotosDlg::~CAddPhotosDlg() = default;

QString CAddPhotosDlg::LineText(int index, const QString& title)
{
    // Example: index 0 with the title "beach" gives "1. beach".
    return u"%1. %2"_s.arg(index + 1).arg(title);
}

void CAddPhotosDlg::reject()
{
    // The list belongs to the caller, so cancelling leaves it empty for the caller as well.
    m_photos.clear();
    CTemplateDialog::reject();
}

void CAddPhotosDlg::FillList(int select)
{
    {
        // Blocked so that clearing and refilling do not call ShowPhoto once per change; it is
        // called once, below.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        for (int i = 0; i < m_photos.size(); ++i) {
            m_list->addItem(LineText(i, m_photos[i].title));
        }
        // Keeps the selection in range. With 3 photos left and select 3, row 2 is chosen; with
        // none left, min(0, -1) gives -1, which selects nothing.
        m_list->setCurrentRow(std::min(select, int(m_photos.size()) - 1));
    }
    ShowPhoto();
}

void CAddPhotosDlg::ShowPhoto()
{
    const int row = m_list->currentRow();
    const bool valid = row >= 0 && row < m_photos.size();
    {
        // Filling the boxes must not write into the photo that was shown before.
        const QSignalBlocker titleBlocker(m_title);
        const QSignalBlocker captionBlocker(m_caption);
        m_title->setPlainText(valid ? m_photos[row].title : QString());
        m_caption->setPlainText(valid ? m_photos[row].caption : QString());
    }
    if (!valid) {
        // With nothing selected, the preview is emptied; the boxes were already cleared above.
        m_preview->ShowImage(CImageHolder());
        return;
    }
    const QString path = m_photos[row].photoUrl;
    // An unreadable picture abandons only this load; the boxes stay filled.
    RunUserAction([&] {
        const CWaitCursor wait;
        m_preview->ShowFile(path);
    });
}

void CAddPhotosDlg::OnTitleChanged()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_photos.size()) {
        return;
    }
    m_photos[row].title = m_title->toPlainText();
    // The list line follows the title as it is typed.
    if (QListWidgetItem* item = m_list->item(row)) {
        item->setText(LineText(row, m_photos[row].title));
    }
}

void CAddPhotosDlg::OnCaptionChanged()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_photos.size()) {
        return;
    }
    m_photos[row].caption = m_caption->toPlainText();
}

void CAddPhotosDlg::OnRemove()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_photos.size()) {
        return;
    }
    m_photos.removeAt(row);
    // Refills with the same row, which now holds the next photo, or the new last photo when the
    // removed one was last.
    FillList(row);
}

int CAddPhotosDlg::IndexOfPath(const QString& path) const
{
    for (int i = 0; i < m_photos.size(); ++i) {
        if (m_photos[i].photoUrl == path) {
            return i;
        }
    }
    return -1;
}

void CAddPhotosDlg::OnEdit(Edit edit)
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_photos.size()) {
        return;
    }
    RunUserAction([&] {
        const CWaitCursor wait;
        CPhoto& photo = m_photos[row];
        // Swaps the photo's path for a temporary copy unless it already is one; without a copy, no
        // edit is made.
        if (!m_flow.MakeTempCopy(photo)) {
            return;
        }
        CImageHolder picture;
        picture.Load(photo.photoUrl);
        bool done = false;
        switch (edit) {
        case Edit::RotateLeft:
            // Rotate(false) turns left and Rotate(true) turns right; Flip(true, false) is the
            // horizontal mirror and Flip(false, true) the vertical one.
            done = picture.Rotate(false);
            break;
        case Edit::RotateRight:
            done = picture.Rotate(true);
            break;
        case Edit::FlipHorizontal:
            done = picture.Flip(true, false);
            break;
        case Edit::FlipVertical:
            done = picture.Flip(false, true);
            break;
        }
        // A failed edit leaves both the preview and the file unchanged.
        if (!done) {
            return;
        }
        m_preview->ShowImage(picture);
        // Saves over the temporary copy and marks it as already encoded for upload.
        m_flow.WriteBack(photo, picture);
    });
}

void CAddPhotosDlg::OnCrop()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_photos.size()) {
        return;
    }
    RunUserAction([&] {
        if (!m_flow.MakeTempCopy(m_photos[row])) {
            return;
        }
        // Read after MakeTempCopy, so this is the copy's path, which serves as the key for finding
        // the photo again.
        const QString path = m_photos[row].photoUrl;
        CImageHolder picture;
        {
            const CWaitCursor wait;
            picture.Load(path);
        }
        if (!picture.IsValid()) {
            return;
        }
        // Below 24 bits per pixel the crop dialog is not opened; the member gets a message
        // instead.
        if (GetScreenColorDepth() < 24) {
            UserInteraction().ShowMessage(LoadString(ids::ScreenTooFewColours));
            return;
        }
        CCropDlg dialog(picture, this);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        // The crop dialog ran its own loop: the photo is looked up again by its file.
        const int index = IndexOfPath(path);
        if (index < 0) {
            return;
        }
        m_preview->ShowImage(picture);
        m_flow.WriteBack(m_photos[index], picture);
    });
}
