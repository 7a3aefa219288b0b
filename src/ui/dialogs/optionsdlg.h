#pragma once

#include "ui/controls/templatedialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// The proxy server as the connections want it: lower case, without the scheme and "www." in front.
QString CleanProxyServer(const QString& server);

// "Options": the automatic update check, emptying the download cache, and the proxy server. It reads
// the settings when it opens and writes them on OK; Cancel writes nothing.
class COptionsDlg : public CTemplateDialog {
    Q_OBJECT

public:
    explicit COptionsDlg(QWidget* parent = nullptr);
    ~COptionsDlg() override;

    QCheckBox* AutoUpdateBox() const { return m_autoUpdate; }
    QCheckBox* UseProxyBox() const { return m_useProxy; }
    QLineEdit* ServerEdit() const { return m_server; }
    QLineEdit* PortEdit() const { return m_port; }
    QPushButton* DeleteCacheButton() const { return m_deleteCache; }
    QPushButton* OkButton() const { return m_ok; }

public slots:
    void accept() override;

private:
    void UpdateProxyEnabling();
    void OnDeleteCachedFiles();

    QCheckBox* m_autoUpdate;
    QPushButton* m_deleteCache;
    QCheckBox* m_useProxy;
    QLineEdit* m_server;
    QLineEdit* m_port;
    QPushButton* m_ok;
};
