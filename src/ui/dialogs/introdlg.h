#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The introduction shown before the first login of a run: one picture, with "Skip this in the future"
// and OK laid over its bottom right corner. It has no frame.
class CIntroDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kPictureBitmap = 180;

    explicit CIntroDlg(QWidget* parent = nullptr);
    ~CIntroDlg() override;

    // The check box as it was when OK closed the dialog; false when it was closed otherwise.
    bool Skip() const { return m_skip; }

    QCheckBox* SkipBox() const { return m_skipBox; }
    QPushButton* OkButton() const { return m_ok; }

public slots:
    void accept() override;

private:
    QLabel* m_picture;
    QCheckBox* m_skipBox;
    QPushButton* m_ok;
    bool m_skip = false;
};
