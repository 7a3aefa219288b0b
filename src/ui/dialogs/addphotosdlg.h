#pragma once

#include "community/photo.h"
#include "ui/controls/templatedialog.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class CAddPhotosFlow;
class CImageHolder;
class CImagePreviewWnd;

// "Add Photos": the photos chosen for upload, each with its title and caption, a preview, and the
// edits (turns, mirrors, crop) that work on the photo's temporary copy. Cancel empties the list.
class CAddPhotosDlg : public CTemplateDialog {
    Q_OBJECT

public:
    CAddPhotosDlg(CAddPhotosFlow& flow, CPhotoList& photos, QWidget* parent = nullptr);
    ~CAddPhotosDlg() override;

    // The list's line for a photo at a 0-based position.
    static QString LineText(int index, const QString& title);

    QListWidget* List() const { return m_list; }
    QPlainTextEdit* TitleEdit() const { return m_title; }
    QPlainTextEdit* CaptionEdit() const { return m_caption; }
    CImagePreviewWnd* Preview() const { return m_preview; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* RotateLeftButton() const { return m_rotateLeft; }
    QPushButton* RotateRightButton() const { return m_rotateRight; }
    QPushButton* CropButton() const { return m_crop; }
    QPushButton* FlipHorizontalButton() const { return m_flipHorizontal; }
    QPushButton* FlipVerticalButton() const { return m_flipVertical; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

public slots:
    void reject() override;

private:
    enum class Edit { RotateLeft, RotateRight, FlipHorizontal, FlipVertical };

    void FillList(int select);
    void ShowPhoto();
    void OnTitleChanged();
    void OnCaptionChanged();
    void OnRemove();
    void OnEdit(Edit edit);
    void OnCrop();
    // The photo under edit after a nested loop ran: found again by its file, or -1.
    int IndexOfPath(const QString& path) const;

    CAddPhotosFlow& m_flow;
    CPhotoList& m_photos;
    QListWidget* m_list;
    QPlainTextEdit* m_title;
    QPlainTextEdit* m_caption;
    CImagePreviewWnd* m_preview;
    QPushButton* m_remove;
    QPushButton* m_rotateLeft;
    QPushButton* m_rotateRight;
    QPushButton* m_crop;
    QPushButton* m_flipHorizontal;
    QPushButton* m_flipVertical;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
