#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of a long operation that runs on the interface thread. While it is shown its
// owner's window is disabled; the operation keeps the program alive by calling SetPosition or
// CheckCancelled often, which handle the events that have been waiting. Cancel only raises a flag that
// the operation reads; the window stays until its owner destroys it.
class CProgressDlg : public QDialog {
    Q_OBJECT

public:
    // The caption is string n of the string table; 0 for none.
    explicit CProgressDlg(int captionId = 0);
    ~CProgressDlg() override;

    void SetCaption(const QString& caption);
    // Disables the owner's window (when it was enabled) and shows the window. Without an owner, the
    // window the member is working in is the owner.
    bool Create(QWidget* owner);
    // Enables the owner again if Create disabled it, and closes the window.
    void Destroy();

    void SetStatus(const QString& text);
    void SetRange(int low, int high);
    // Handles the waiting events first, then moves the bar.
    void SetPosition(int value);
    // Handles the waiting events, then returns whether Cancel was pressed since the last check.
    bool CheckCancelled();

    // The progress callback of the image operations: the user value is the progress window. Moves the
    // bar to the percentage and never asks them to stop.
    static int ImageProgress(void* user, int percent);

    int Position() const;
    QString Status() const;
    QPushButton* CancelButton() const { return m_cancel; }
    QWidget* DisabledOwner() const { return m_disabledOwner; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCancel();

    QLabel* m_status;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    int m_low = 0;
    int m_high = 100;
    bool m_cancelled = false;
    QPointer<QWidget> m_disabledOwner;
};
