#pragma once

#include "community/photo.h"
#include "ui/controls/templatedialog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class CImageHolder;
class CImagePreviewWnd;

// "Photo": a photo's title and caption, next to a preview of the picture. It works on its own copy
// of the record; the caller reads it back after OK.
class CPhotoDlg : public CTemplateDialog {
    Q_OBJECT

public:
    // The picture is shown as it is when the dialog opens; the dialog keeps no reference to it.
    CPhotoDlg(const CPhoto& photo, const CImageHolder& picture, QWidget* parent = nullptr);
    ~CPhotoDlg() override;

    // The edited record, valid after OK: only the title and the caption change.
    const CPhoto& Photo() const { return m_photo; }

    QPlainTextEdit* TitleEdit() const { return m_title; }
    QPlainTextEdit* CaptionEdit() const { return m_caption; }
    CImagePreviewWnd* Preview() const { return m_preview; }
    QLabel* Dimensions() const { return m_dimensions; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

public slots:
    void accept() override;

private:
    CPhoto m_photo;
    // The title and caption as the edits showed them at the start.
    QString m_titleShown;
    QString m_captionShown;
    QPlainTextEdit* m_title;
    QPlainTextEdit* m_caption;
    CImagePreviewWnd* m_preview;
    QLabel* m_dimensions;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
