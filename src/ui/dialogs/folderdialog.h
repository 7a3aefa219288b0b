#pragma once

#include <QFileDialog>

class QLineEdit;
class QPushButton;

// The folder cut from a start path: everything before its last "/" (a file's folder, or the folder
// itself when the path ends with "/"); "/" for a path right under the root, empty without any "/".
QString StartFolderOf(const QString& startPath);

// Chooses a folder with the file dialog adapted: OK returns the folder being shown, or the sub-folder
// selected in it, without the checks the file dialog makes of a file name. Mode 0 opens ("Open Folder",
// "Open"), mode 1 selects ("Select Folder", "Select"), as the backup does.
class CFolderDialog : public QFileDialog {
    Q_OBJECT

public:
    enum Mode { Open = 0, Select = 1 };

    CFolderDialog(const QString& startPath, int mode, QWidget* parent = nullptr);
    ~CFolderDialog() override;

    // Runs the dialog modally; true when it was closed with OK.
    bool Run();
    // The chosen folder, without a trailing "/" (except the root itself).
    QString Folder() const { return m_folder; }

    QLineEdit* NameEdit() const { return m_nameEdit; }
    QPushButton* OkButton() const;

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The folder shown, or the sub-folder selected in it; the name box follows.
    void UpdateFolder();

    QString m_folder;
    QLineEdit* m_nameEdit = nullptr;
};
