#include "ui/dialogs/albumdlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "app/serviceaddress.h"
#include "app/stringtable.h"
#include "app/userinteraction.h"
#include "ui/controls/hyperlinkstatic.h"
#include "ui/controls/useraction.h"

using namespace Qt::StringLiterals;

namespace {

// Topic rows carry the topic ID; separator rows carry 0 and can never become the album's topic.
constexpr int kTopicIdRole = Qt::UserRole;

} // namespace

QString ShortTopicName(const QString& name)
{
    const qsizetype colon = name.lastIndexOf(u':');
    if (colon < 0) {
        return name;
    }
    // The colon is followed by one blank, which is not part of the topic.
    return name.mid(colon + 2);
}

CAlbumDlg::CAlbumDlg(const CAlbum& album, const CTopicList& topics, QWidget* parent)
    : CTemplateDialog(parent, u"Album"_s, 338, 241), m_album(album)
{
    AddText(u"Topic"_s, 7, 7, 19, 8);
    m_topics = AddListBox(7, 16, 164, 218);

    AddGroup(u"Title"_s, 185, 7, 146, 28);
    m_title = AddEdit(191, 16, 134, 14);
    AddGroup(u"Description"_s, 185, 37, 146, 54);
    m_description = AddMultiLineEdit(191, 46, 134, 40);
    QGroupBox* keywordsGroup = AddGroup(u"Search Keywords"_s, 185, 94, 146, 53);
    m_keywords = AddEdit(191, 104, 134, 14);
    QLabel* note =
        AddText(u"NOTE: the album title and description, photo titles and captions, and your user name "
                u"are used as keywords automatically. "_s,
                192, 120, 134, 24);
    AddGroup(u"Access"_s, 185, 150, 146, 35);
    // The radio buttons and the agreement reach to the right edge of their group, as the desktop's
    // font is wider than the one these widths were chosen for; the buttons sit a little lower, clear
    // of the group's frame, which this style draws below its title.
    m_public = AddRadioButton(u"Public - visible to everyone"_s, 189, 161, 140, 10, true);
    m_private = AddRadioButton(u"Private - visible to people you invite"_s, 189, 172, 140, 10);
    AddText(u"Pressing OK indicates you agree to the"_s, 189, 199, 142, 9);
    m_terms = AddLink(u"Velmora Terms of Service."_s, 189, 208, 90, 8);
    m_ok = AddOkButton(u"OK"_s, 222, 220, 50, 14);
    m_cancel = AddCancelButton(u"Cancel"_s, 281, 220, 50, 14);

    m_terms->SetLinkTarget(WebSiteUrl() + u"/go?terms"_s);

    // The note takes the lines it needs; its group and the topic list beside it grow with it.
    const int before = note->height();
    GrowToFit(note);
    const int extra = note->height() - before;
    keywordsGroup->resize(keywordsGroup->width(), keywordsGroup->height() + extra);
    m_topics->resize(m_topics->width(), m_topics->height() + extra);

    for (const CTopic& topic : topics) {
        const bool separator = topic.name.compare(u"SEPARATOR"_s, Qt::CaseInsensitive) == 0;
        auto* row = new QListWidgetItem(separator ? u"----------------"_s : topic.name, m_topics);
        const int topicId = separator ? 0 : topic.topicId;
        row->setData(kTopicIdRole, topicId);
        // A row that can never be the album's topic cannot be selected either: a click leaves the
        // chosen topic selected, and the arrow keys step over it to the next topic.
        if (topicId <= 0) {
            row->setFlags(Qt::NoItemFlags);
        }
    }
    ShowTopic();

    m_title->setText(m_album.title);
    m_description->setPlainText(m_album.description);
    m_descriptionShown = m_description->toPlainText();
    m_keywords->setText(m_album.keywords);
    (m_album.isPrivate != 0 ? m_private : m_public)->setChecked(true);

    connect(m_topics, &QListWidget::itemSelectionChanged, this,
            [this] { RunUserAction([this] { OnTopicChanged(); }); });
    connect(m_private, &QRadioButton::toggled, this,
            [this](bool checked) { RunUserAction([this, checked] { OnPrivateToggled(checked); }); });
}

CAlbumDlg::~CAlbumDlg() = default;

void CAlbumDlg::ShowTopic()
{
    const QSignalBlocker quiet(m_topics);
    m_topics->clearSelection();
    m_topics->setCurrentItem(nullptr);
    if (m_album.topicId <= 0) {
        return;
    }
    for (int row = 0; row < m_topics->count(); ++row) {
        QListWidgetItem* item = m_topics->item(row);
        if (item->data(kTopicIdRole).toInt() == m_album.topicId) {
            m_topics->setCurrentItem(item);
            item->setSelected(true);
            m_topics->scrollToItem(item);
            return;
        }
    }
}

void CAlbumDlg::OnTopicChanged()
{
    const QList<QListWidgetItem*> selected = m_topics->selectedItems();
    const int topicId = selected.isEmpty() ? 0 : selected.front()->data(kTopicIdRole).toInt();
    if (topicId > 0) {
        m_album.topicId = topicId;
        m_album.topicName = ShortTopicName(selected.front()->text());
        return;
    }
    // A separator is no topic: the album keeps the one it had, and the list shows that one again so
    // that what is seen is what OK stores.
    ShowTopic();
}

void CAlbumDlg::OnPrivateToggled(bool checked)
{
    // Asked only when the album goes from public to private; an album that already was private, or
    // a click on the button already checked, changes nothing and asks nothing.
    if (!checked) {
        return;
    }
    const bool yes =
        UserInteraction().AskYesNo(LoadString(ids::ConfirmPrivateAlbum), CUserInteraction::Icon::Exclamation,
                                   CUserInteraction::Answer::No);
    if (!yes) {
        m_public->setChecked(true);
    }
}

void CAlbumDlg::accept()
{
    m_album.title = m_title->text();
    // A text left as it was shown goes back exactly as it came, line ends included; the edit itself
    // keeps only "\n" between lines.
    if (m_description->toPlainText() != m_descriptionShown) {
        m_album.description = m_description->toPlainText();
    }
    m_album.keywords = m_keywords->text();
    m_album.isPrivate = m_private->isChecked() ? 1 : 0;
    if (m_album.topicId <= 0) {
        UserInteraction().ShowMessage(LoadString(ids::AlbumNeedsTopic));
        m_topics->setFocus();
        return;
    }
    if (m_album.title.isEmpty()) {
        UserInteraction().ShowMessage(LoadString(ids::AlbumNeedsTitle));
        m_title->setFocus();
        return;
    }
    CTemplateDialog::accept();
}
