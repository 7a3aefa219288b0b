/*
 * Lets the member edit update checking and proxy settings, and delete the network cache at once.
 * The constructor fills the controls from the settings and wires up the proxy check box and the
 * delete button. OK checks that an enabled proxy has both a server and a port, then writes all
 * four values, with the server first passed through CleanProxyServer.
 */
#include "ui/dialogs/optionsdlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "app/settingsstore.h"
#include "app/stringtable.h"
#include "app/userinteraction.h"
#include "net/netcache.h"

using namespace Qt::StringLiterals;

QString CleanProxyServer(const QString& server)
{
    QString cleaned = server.toLower();
    const QString scheme = u"http://"_s;
    if (const qsizetype at = cleaned.indexOf(scheme); at >= 0) {
        cleaned = cleaned.mid(at + scheme.size());
    }
    const QString www = u"www."_s;
    if (const qsizetype at = cleaned.indexOf(www); at >= 0) {
        cleaned = cleaned.mid(at + www.size());
    }
    return cleaned;
}

COptionsDlg::COptionsDlg(QWidget* parent) : CTemplateDialog(parent, u"Options"_s, 186, 151)
{
    AddGroup(u"General"_s, 7, 4, 172, 50);
    m_autoUpdate = AddCheckBox(u"Automatically check for software updates"_s, 15, 17, 158, 10);
    m_deleteCache = AddButton(u"Delete cached files"_s, 15, 32, 80, 14);

    AddGroup(u"Proxy Server"_s, 7, 58, 172, 66);
    m_useProxy = AddCheckBox(u"Use proxy server"_s, 15, 71, 120, 10);
    AddText(u"Server"_s, 15, 88, 30, 8);
    m_server = AddEdit(49, 86, 122, 13);
    AddText(u"Port"_s, 15, 106, 30, 8);
    m_port = AddEdit(49, 104, 40, 13);
    // The port takes digits only.
    m_port->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_port));

    m_ok = AddOkButton(u"OK"_s, 73, 131, 50, 14);
    AddCancelButton(u"Cancel"_s, 129, 131, 50, 14);

    m_server->setText(Settings().Read(settings::ProxyServer));
    // The port box reads ProxyPortInDialog, while accept writes ProxyPort.
    m_port->setText(Settings().Read(settings::ProxyPortInDialog));
    m_useProxy->setChecked(Settings().Read(settings::ProxyUse) != 0);
    m_autoUpdate->setChecked(Settings().Read(settings::AutoUpdate) != 0);
    // Needed once here: clicked is emitted only for the member's clicks, not for the setChecked
    // above, so the boxes would otherwise not match the stored state.
    UpdateProxyEnabling();

    connect(m_useProxy, &QCheckBox::clicked, this, &COptionsDlg::UpdateProxyEnabling);
    connect(m_deleteCache, &QPushButton::clicked, this, &COptionsDlg::OnDeleteCachedFiles);
}

COptionsDlg::~COptionsDlg() = default;

void COptionsDlg::UpdateProxyEnabling()
{
    const bool use = m_useProxy->isChecked();
    m_server->setEnabled(use);
    m_port->setEnabled(use);
}

void COptionsDlg::OnDeleteCachedFiles()
{
    // Takes effect at once; Cancel does not bring the files back.
    NetCache().DeleteAll();
    UserInteraction().ShowMessage(LoadString(ids::CacheDeleted), CUserInteraction::Icon::Information);
}

void COptionsDlg::accept()
{
    const QString server = m_server->text();
    const QString port = m_port->text();
    const bool use = m_useProxy->isChecked();
    // The port validator accepts an empty string, so an empty port is only caught here, and only
    // with the proxy on; the dialog then stays open.
    if (use && (server.isEmpty() || port.isEmpty())) {
        UserInteraction().ShowMessage(LoadString(ids::ProxyIncomplete), CUserInteraction::Icon::Exclamation);
        return;
    }
    // With the proxy off, the boxes are still saved as they stand, empty or not; the port is saved
    // as typed, digits only.
    Settings().Write(settings::ProxyServer, CleanProxyServer(server));
    Settings().Write(settings::ProxyPort, port);
    Settings().Write(settings::ProxyUse, use ? 1 : 0);
    Settings().Write(settings::AutoUpdate, m_autoUpdate->isChecked() ? 1 : 0);
    QDialog::accept();
}
