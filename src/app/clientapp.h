#pragma once

#include <memory>

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

class CSingleInstance;

// The two other ways the program runs besides the normal start.
class CStartupModes {
public:
    virtual ~CStartupModes() = default;
    // "-compress": packs the program file into "update.dat" beside it; start-up then goes on.
    virtual void RunPackaging() = 0;
    // "-update": replaces the installed program with this one. False ends the program.
    virtual bool RunUpdate(const QString& commandLine) = 0;
};

// What start-up asks of the user interface.
class CMainWindowHost {
public:
    virtual ~CMainWindowHost() = default;
    virtual void CreateMainFrame() = 0;
    // The size of a maximised window on this screen.
    virtual QSize MaximisedSize() const = 0;
    virtual void ShowMainFrame(bool maximised) = 0;
    // Another start of the program asked this one to come to the front.
    virtual void RaiseMainFrame() = 0;
};

// Whether the command line asks for a mode ("-compress", "-update"): found by substring anywhere before
// "-path=", since what follows is the path of the program an update replaces.
bool AsksForMode(const QString& commandLine, QStringView mode);

// The start-up steps every front end shares: runs "-compress" and then "-update" when the command line
// asks for them, and deletes a "temp.exe" left beside the program by an earlier update. False when the
// program must end (a failed update).
bool RunProgramModes(const QString& commandLine, CStartupModes& modes);

// The application object: runs start-up and decides whether this process opens the main window.
class CClientApp : public QObject {
    Q_OBJECT

public:
    static constexpr const char16_t* kAppName = u"Albrevo Assistant";
    static constexpr const char16_t* kRegistryKey = u"Velmora";
    static constexpr const char16_t* kWindowTitle = u"Albrevo Assistant by Velmora";

    CClientApp(const QString& commandLine, CMainWindowHost& host, CStartupModes& modes);
    ~CClientApp() override;

    // The command-line text: the arguments after the program path joined by blanks, in which options
    // are found by substring.
    static QString CommandLineFromArguments(const QStringList& arguments);

    // Start-up. True to run the event loop with the main window, false to end the process at once.
    bool InitInstance();

    QString CommandLine() const { return m_commandLine; }

private:
    // Listens as the single instance as soon as the program holding that place has ended.
    void TakeOverWhenFree();

    QString m_commandLine;
    CMainWindowHost& m_host;
    CStartupModes& m_modes;
    std::unique_ptr<CSingleInstance> m_instance;
};
