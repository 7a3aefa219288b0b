#include "ui/dialogs/folderdialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "ui/controls/useraction.h"

using namespace Qt::StringLiterals;

namespace {

// The folder as the member reads it: no "/" at its end, except the root, which is nothing else.
QString WithoutTrailingSeparator(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(u'/')) {
        folder.chop(1);
    }
    return folder;
}

} // namespace

QString StartFolderOf(const QString& startPath)
{
    const qsizetype slash = startPath.lastIndexOf(u'/');
    if (slash < 0) {
        return {};
    }
    return slash == 0 ? u"/"_s : startPath.left(slash);
}

CFolderDialog::CFolderDialog(const QString& startPath, int mode, QWidget* parent)
    : QFileDialog(parent), m_folder(StartFolderOf(startPath))
{
    // Qt's own dialog, so that its parts can be adapted; the desktop's would hide them.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ShowDirsOnly, false);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setDefaultSuffix(QString());
    setWindowModality(Qt::ApplicationModal);
    if (!m_folder.isEmpty()) {
        setDirectory(m_folder);
    }
    const bool select = mode == Select;
    setWindowTitle(select ? u"Select Folder"_s : u"Open Folder"_s);
    setLabelText(QFileDialog::Accept, select ? u"Select"_s : u"Open"_s);
    setLabelText(QFileDialog::FileName, u"Folder name:"_s);
    // Folders are chosen, not kinds of files.
    if (auto* typeLabel = findChild<QLabel*>(u"fileTypeLabel"_s)) {
        typeLabel->hide();
    }
    if (auto* typeList = findChild<QComboBox*>(u"fileTypeCombo"_s)) {
        typeList->hide();
    }
    m_nameEdit = findChild<QLineEdit*>(u"fileNameEdit"_s);

    connect(this, &QFileDialog::directoryEntered, this,
            [this] { RunUserAction([this] { UpdateFolder(); }); });
    if (auto* list = findChild<QAbstractItemView*>(u"listView"_s); list && list->selectionModel()) {
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { RunUserAction([this] { UpdateFolder(); }); });
    }
    // The file dialog disables its OK button while the name box or the selection names no folder it
    // would take; here OK always takes the folder shown, so it stays enabled.
    if (QPushButton* ok = OkButton()) {
        ok->installEventFilter(this);
        ok->setEnabled(true);
    }
    UpdateFolder();
}

CFolderDialog::~CFolderDialog() = default;

bool CFolderDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && watched == OkButton()) {
        auto* ok = static_cast<QPushButton*>(watched);
        if (!ok->isEnabled()) {
            ok->setEnabled(true);
        }
    }
    return QFileDialog::eventFilter(watched, event);
}

QPushButton* CFolderDialog::OkButton() const
{
    auto* box = findChild<QDialogButtonBox*>(u"buttonBox"_s);
    if (!box) {
        return nullptr;
    }
    if (QPushButton* open = box->button(QDialogButtonBox::Open)) {
        return open;
    }
    return box->button(QDialogButtonBox::Save);
}

bool CFolderDialog::Run()
{
    bool ok = false;
    RunUserAction([&] { ok = exec() == QDialog::Accepted; });
    return ok;
}

void CFolderDialog::UpdateFolder()
{
    const QString shown = directory().absolutePath();
    // No cap on the length: a folder cut short would send the backup somewhere else.
    m_folder = WithoutTrailingSeparator(shown);
    if (auto* list = findChild<QAbstractItemView*>(u"listView"_s); list && list->selectionModel()) {
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        if (!rows.isEmpty()) {
            const QString candidate = rows.front().data(QFileSystemModel::FilePathRole).toString();
            if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) {
                m_folder = WithoutTrailingSeparator(candidate);
            }
        }
    }
    // Not while the member types in the name box: a name he types that matches a folder selects it,
    // and his text stays as he typed it.
    if (m_nameEdit && !m_nameEdit->hasFocus()) {
        // Quietly, or the dialog would take the text as a name typed to pick files by.
        const QSignalBlocker quiet(m_nameEdit);
        m_nameEdit->setText(m_folder.endsWith(u'/') ? m_folder : m_folder + u'/');
    }
}

void CFolderDialog::accept()
{
    // OK takes the folder as it stands; the file dialog's checks of a typed name do not apply. A path
    // the member typed or pasted into the name box wins when it names a folder that exists.
    if (m_nameEdit) {
        const QString typed = m_nameEdit->text().trimmed();
        if (!typed.isEmpty()) {
            const QFileInfo info(QDir(directory().absolutePath()).absoluteFilePath(typed));
            if (info.isDir()) {
                m_folder = WithoutTrailingSeparator(QDir::cleanPath(info.absoluteFilePath()));
            }
        }
    }
    QDialog::accept();
}
