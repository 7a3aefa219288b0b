#pragma once

#include <deque>
#include <functional>

#include <QDialog>
#include <QObject>
#include <QStringList>

// Answers the modal dialogs and message boxes that the code under test opens, in the order they come.
// Each step runs on its dialog once the dialog is shown (from the dialog's own event loop); a modal
// window that no step is waiting for fails the test and is rejected, so a test never hangs on it.
class CModalScript : public QObject {
public:
    using Step = std::function<void(QDialog& dialog)>;

    CModalScript();
    ~CModalScript() override;

    // The next dialog, whatever it is.
    void Then(Step step);
    // The next dialog, which must be of this class.
    template <class Dialog>
    void Expect(std::function<void(Dialog&)> step)
    {
        Then([step = std::move(step)](QDialog& dialog) {
            if (auto* typed = qobject_cast<Dialog*>(&dialog)) {
                step(*typed);
            } else {
                Unexpected(dialog, Dialog::staticMetaObject.className());
            }
        });
    }

    // Every step was used.
    bool Done() const { return m_steps.empty(); }
    // The window titles of the modal windows shown, in order.
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void Unexpected(QDialog& dialog, const char* wanted);

    std::deque<Step> m_steps;
};

// Clicks a button as the member does.
void Click(class QAbstractButton* button);
// Replaces the text of an edit box by typing, as the member does.
void Type(class QLineEdit* edit, const QString& text);
