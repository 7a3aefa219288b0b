#pragma once

#include <deque>
#include <utility>

#include <gtest/gtest.h>
#include <QList>
#include <QString>

#include "community/community.h"
#include "ui/frame/framesession.h"

// A session whose logins answer from a script: each attempt takes the next answer. It records the
// credentials it was given and the first-install notices. Its community reaches no service: every
// operation the panes start fails at once, without a message.
class CScriptedSession : public CFrameSession {
public:
    CScriptedSession() { community.Quit(); }

    enum class Answer { Accepted, Refused, Quit };

    void SetCredentials(const QString& user, const QString& password) override
    {
        credentials.append({user, password});
    }
    bool Login(bool& loggedIn) override
    {
        loggedIn = false;
        if (answers.empty()) {
            ADD_FAILURE() << "a login nobody scripted";
            return false;
        }
        const Answer answer = answers.front();
        answers.pop_front();
        loggedIn = answer == Answer::Accepted;
        return answer != Answer::Quit;
    }
    void NewInstall() override { ++newInstalls; }
    CCommunity& Community() override { return community; }

    std::deque<Answer> answers;
    QList<std::pair<QString, QString>> credentials;
    int newInstalls = 0;
    CCommunity community;
};
