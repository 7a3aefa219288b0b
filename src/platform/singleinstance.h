#pragma once

#include <memory>

#include <QObject>
#include <QString>

class QLocalServer;

// Keeps one running program per member and settings root. The first program listens on a private
// local socket; a later one finds it there and asks it to raise its window.
class CSingleInstance : public QObject {
    Q_OBJECT

public:
    // The socket lives in a private folder; its name is made from the window title and the settings
    // root, so that programs with other settings (parallel tests) never meet.
    CSingleInstance(const QString& folder, const QString& title, const QString& settingsRoot);
    ~CSingleInstance() override;

    // Becomes the listening program. False when another program already listens.
    bool Claim();
    // Asks the listening program to raise its window; false when none answered.
    bool AskOtherToRaise() const;
    QString SocketPath() const { return m_path; }

signals:
    void RaiseRequested();

private:
    void OnConnection();

    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
};
