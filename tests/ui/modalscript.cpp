/*
 * Implements CModalScript as an event filter on the whole application. When a modal dialog window
 * is shown, its title is recorded, and the next step is taken and queued on the dialog, so the
 * step runs from inside the dialog's own event loop. A modal window with no step left fails the
 * test and is rejected the same queued way. Click and Type drive widgets through real mouse and
 * key events.
 */
#include "modalscript.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

CModalScript::CModalScript()
{
    qApp->installEventFilter(this);
}

CModalScript::~CModalScript()
{
    qApp->removeEventFilter(this);
    // Steps still queued mean an expected dialog never opened.
    EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " scripted dialog(s) never appeared";
}

void CModalScript::Then(Step step)
{
    m_steps.push_back(std::move(step));
}

bool CModalScript::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show) {
        return false;
    }
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow() || dialog->windowModality() == Qt::NonModal) {
        return false;
    }
    shown.append(dialog->windowTitle());
    // The queued call may run after the dialog is gone; the QPointer is null then and the call
    // does nothing.
    QPointer<QDialog> guard(dialog);
    if (m_steps.empty()) {
        ADD_FAILURE() << "unexpected modal window \"" << dialog->windowTitle().toStdString() << "\" ("
                      << dialog->metaObject()->className() << ")";
        QTimer::singleShot(0, dialog, [guard] {
            if (guard) {
                guard->reject();
            }
        });
        return false;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    // Queued, so that the step runs inside the dialog's own event loop.
    QTimer::singleShot(0, dialog, [guard, step = std::move(step)] {
        if (guard) {
            step(*guard);
        }
    });
    // Returning false lets the show go on as normal.
    return false;
}

void CModalScript::Unexpected(QDialog& dialog, const char* wanted)
{
    ADD_FAILURE() << "expected a " << wanted << ", got \"" << dialog.windowTitle().toStdString() << "\" ("
                  << dialog.metaObject()->className() << ")";
    dialog.reject();
}

void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

void Type(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}
