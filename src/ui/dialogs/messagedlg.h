#pragma once

#include "ui/controls/templatedialog.h"

class QLabel;
class QPushButton;
class CHyperlinkStatic;

// "Message": a notice with a web link below it, closed with "Done".
class CMessageDlg : public CTemplateDialog {
    Q_OBJECT

public:
    CMessageDlg(const QString& message, const QString& linkText, const QString& linkTarget,
                QWidget* parent = nullptr);
    ~CMessageDlg() override;

    QLabel* MessageText() const { return m_message; }
    CHyperlinkStatic* Link() const { return m_link; }
    QPushButton* DoneButton() const { return m_done; }

private:
    QLabel* m_message;
    CHyperlinkStatic* m_link;
    QPushButton* m_done;
};
