#pragma once

#include "community/album.h"
#include "community/topic.h"
#include "ui/controls/templatedialog.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class CHyperlinkStatic;

// The text an album keeps of a topic's name: the part after the last ":" without the blank that
// follows the colon ("Places: Beaches" gives "Beaches"); a name without a colon is kept whole.
QString ShortTopicName(const QString& name);

// "Album": the properties of one album, to create it or to edit it. It works on its own copy of the
// record; the caller reads it back after OK and sends it to the service.
class CAlbumDlg : public CTemplateDialog {
    Q_OBJECT

public:
    CAlbumDlg(const CAlbum& album, const CTopicList& topics, QWidget* parent = nullptr);
    ~CAlbumDlg() override;

    // The edited record, valid after OK. Fields the dialog does not show pass through unchanged.
    const CAlbum& Album() const { return m_album; }

    QListWidget* TopicList() const { return m_topics; }
    QLineEdit* TitleEdit() const { return m_title; }
    QPlainTextEdit* DescriptionEdit() const { return m_description; }
    QLineEdit* KeywordsEdit() const { return m_keywords; }
    QRadioButton* PublicButton() const { return m_public; }
    QRadioButton* PrivateButton() const { return m_private; }
    CHyperlinkStatic* TermsLink() const { return m_terms; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

public slots:
    void accept() override;

private:
    void OnTopicChanged();
    void OnPrivateToggled(bool checked);
    // Shows the album's topic as the selected row, or no row when the topic is not in the list.
    void ShowTopic();

    CAlbum m_album;
    // The description as the edit showed it at the start.
    QString m_descriptionShown;
    QListWidget* m_topics;
    QLineEdit* m_title;
    QPlainTextEdit* m_description;
    QLineEdit* m_keywords;
    QRadioButton* m_public;
    QRadioButton* m_private;
    CHyperlinkStatic* m_terms;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
