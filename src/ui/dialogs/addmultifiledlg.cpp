/*
 * Extends Qt's own file dialog for choosing photos. It adds case-blind filters whose patterns are
 * applied directly to the dialog's file model, a side panel with a preview switch and a preview
 * window, and a tip row beneath the dialog's grid. The preview follows the file-name box, or the
 * current file when that box is not found. The switch's state is read from the settings at start
 * and written back whenever the dialog closes.
 */
#include "ui/dialogs/addmultifiledlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/settingsstore.h"
#include "app/userinteraction.h"
#include "image/imageholder.h"
#include "ui/controls/dialogunits.h"
#include "ui/controls/imagepreviewwnd.h"
#include "ui/controls/uiresources.h"
#include "ui/controls/useraction.h"

using namespace Qt::StringLiterals;

namespace {

// Builds one pattern per ending that matches any case; for example, "jpg" becomes
// "*.[jJ][pP][gG]".
QStringList AnyCase(std::initializer_list<const char*> endings)
{
    QStringList patterns;
    for (const char* ending : endings) {
        QString pattern = u"*."_s;
        for (const QChar c : QString::fromLatin1(ending)) {
            pattern += u'[' + c.toLower() + c.toUpper() + u']';
        }
        patterns << pattern;
    }
    return patterns;
}

bool ShowPicture(CImagePreviewWnd& preview, const QString& name)
{
    CImageHolder holder;
    // False when the bitmap cannot be turned into an image or the preview does not show it; the
    // callers here ignore the result.
    return holder.FromDeviceBitmap(LoadBitmapResource(name)) && preview.ShowImage(holder);
}

} // namespace

const QList<CAddMultiFileDlg::Filter>& CAddMultiFileDlg::Filters()
{
    // Built once, on the first call. The order here is the order shown in the dialog, and the
    // first entry is the starting filter.
    static const QList<Filter> filters = {
        {u"Image Files (*.jpg, *.bmp)"_s, AnyCase({"jpg", "bmp"})},
        {u"JPEG Image Files (*.jpg)"_s, AnyCase({"jpg"})},
        {u"Bitmap Files (*.bmp)"_s, AnyCase({"bmp"})},
        {u"All Files (*.*)"_s, {u"*"_s}},
    };
    return filters;
}

CAddMultiFileDlg::CAddMultiFileDlg(QWidget* parent) : QFileDialog(parent)
{
    // The grid layout extended below exists only in Qt's own dialog, not in the desktop's.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    QStringList texts;
    for (const Filter& filter : Filters()) {
        texts << filter.text;
    }
    setNameFilters(texts);
    // Qt reads the patterns out of the shown text, where "(*.jpg, *.bmp)" would give "*.jpg,": each
    // filter's own patterns replace them whenever one is chosen.
    connect(this, &QFileDialog::filterSelected, this, &CAddMultiFileDlg::ApplyFilterPatterns);
    // The first filter is the one shown at start, so its patterns are applied here without waiting
    // for a selection.
    ApplyFilterPatterns(texts.first());

    const CDialogUnits units(font());
    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    m_showPreview = new QCheckBox(u"Show Preview"_s, side);
    m_showPreview->setChecked(Settings().Read(settings::ShowPreview) != 0);
    sideLayout->addWidget(m_showPreview);
    m_preview = new CImagePreviewWnd(side);
    m_preview->SetBackground(palette().color(QPalette::Button));
    m_preview->setFixedSize(units.Size(104, 99));
    sideLayout->addWidget(m_preview);
    sideLayout->addStretch();

    auto* tipRow = new QWidget(this);
    auto* tipLayout = new QHBoxLayout(tipRow);
    tipLayout->setContentsMargins(0, 0, 0, 0);
    auto* tipPicture = new QLabel(tipRow);
    tipPicture->setPixmap(QPixmap::fromImage(LoadBitmapResource(u"tip"_s)));
    tipLayout->addWidget(tipPicture);
    m_tip = new QLabel(u"To add multiple photos, hold down the Ctrl key and select files"_s, tipRow);
    tipLayout->addWidget(m_tip, 1);

    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int rows = grid->rowCount();
        // The side panel takes a new column spanning every existing row, and the tip row then
        // takes a new row under all columns. When the layout is not a grid, neither is placed.
        grid->addWidget(side, 0, grid->columnCount(), rows, 1);
        grid->addWidget(tipRow, rows, 0, 1, grid->columnCount());
    }

    // Found by Qt's internal object name. When it is absent, the preview follows the current file
    // instead, and the text UpdatePreview reads is always empty.
    m_fileName = findChild<QLineEdit*>(u"fileNameEdit"_s);
    if (m_fileName != nullptr) {
        connect(m_fileName, &QLineEdit::textChanged, this, &CAddMultiFileDlg::UpdatePreview);
    } else {
        connect(this, &QFileDialog::currentChanged, this, &CAddMultiFileDlg::UpdatePreview);
    }
    connect(m_showPreview, &QCheckBox::clicked, this, &CAddMultiFileDlg::UpdatePreview);
    UpdatePreview();
}

CAddMultiFileDlg::~CAddMultiFileDlg() = default;

void CAddMultiFileDlg::ApplyFilterPatterns(const QString& text)
{
    for (const Filter& filter : Filters()) {
        if (filter.text == text) {
            // The patterns go straight to the model, bypassing Qt's parsing of the filter text.
            if (auto* model = findChild<QFileSystemModel*>()) {
                model->setNameFilters(filter.patterns);
            }
        }
    }
}

bool CAddMultiFileDlg::Run()
{
    // An accepted dialog with nothing selected also counts as no choice.
    return exec() == QDialog::Accepted && !selectedFiles().isEmpty();
}

void CAddMultiFileDlg::UpdatePreview()
{
    // Cleared first, so an unchecked switch or a failed load leaves the preview empty.
    m_preview->ShowImage(CImageHolder());
    if (!m_showPreview->isChecked()) {
        return;
    }
    RunUserAction([this] {
        const CWaitCursor wait;
        const QString text = m_fileName != nullptr ? m_fileName->text() : QString();
        // A quote means the box holds several quoted names.
        if (text.contains(u'"')) {
            ShowPicture(*m_preview, u"multiplephotos"_s);
        } else if (!text.isEmpty()) {
            // A file that cannot be read leaves the preview empty.
            m_preview->ShowFile(QDir(directory()).absoluteFilePath(text));
        } else {
            ShowPicture(*m_preview, u"nopreview"_s);
        }
    });
}

void CAddMultiFileDlg::done(int result)
{
    // Written on every close, whether accepted or cancelled.
    Settings().Write(settings::ShowPreview, m_showPreview->isChecked() ? 1 : 0);
    QFileDialog::done(result);
}
