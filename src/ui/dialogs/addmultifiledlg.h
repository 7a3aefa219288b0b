#pragma once

#include <QFileDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class CImagePreviewWnd;

// The choice of photo files: several at once, with a preview of the file under the cursor (the
// member may switch it off; the choice is kept in the settings). The dialog is Qt's own, not the
// desktop's, so that it can carry the preview.
class CAddMultiFileDlg : public QFileDialog {
    Q_OBJECT

public:
    explicit CAddMultiFileDlg(QWidget* parent = nullptr);
    ~CAddMultiFileDlg() override;

    // The filters as the member reads them, and the patterns each one matches. Endings are matched in
    // any case: cameras write "IMG_0001.JPG".
    struct Filter {
        QString text;
        QStringList patterns;
    };
    static const QList<Filter>& Filters();

    // Modal; true when files were chosen.
    bool Run();
    QStringList SelectedFiles() const { return selectedFiles(); }

    // Shows the preview for the text of the file-name box: several names, one name, or none.
    void UpdatePreview();

    QCheckBox* ShowPreviewBox() const { return m_showPreview; }
    CImagePreviewWnd* Preview() const { return m_preview; }
    QLabel* TipText() const { return m_tip; }
    QLineEdit* FileNameEdit() const { return m_fileName; }

public slots:
    void done(int result) override;

private:
    void ApplyFilterPatterns(const QString& text);

    QCheckBox* m_showPreview;
    CImagePreviewWnd* m_preview;
    QLabel* m_tip;
    QLineEdit* m_fileName = nullptr;
};
