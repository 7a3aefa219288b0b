/*
 * Runs one albrevo-cli command: ParseArguments reads the options into the QCommandLineParser and
 * splits the command from its arguments, Run looks the command up in a table of member functions
 * and calls it. Commands that need the service call LogIn, which takes credentials from options,
 * the environment or the settings and logs the CCommunity session in. A login answer carrying an
 * update calls back OfferUpdate, whose m_updateStarted and m_updateRequired flags LogIn reads
 * right after, so the command stops before doing anything. Every path ends in one of the k* exit
 * codes, and PrintAlbums and PrintPhotos write result lists as tables or JSON.
 */
#include "cliapp.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <QFile>
#include <QHash>

#include "app/serviceaddress.h"
#include "app/settingsstore.h"
#include "cliuserinteraction.h"
#include "clioutput.h"

using namespace Qt::StringLiterals;

namespace {

// Options that take a value, with the name of the value in messages; options that stand alone.
const QList<std::pair<QString, QString>> kValueOptions = {
    {u"service"_s, u"HOST[:PORT]"_s}, {u"web"_s, u"URL"_s},    {u"user"_s, u"NAME"_s},
    {u"password-file"_s, u"FILE"_s},  {u"title"_s, u"T"_s},    {u"topic"_s, u"ID"_s},
    {u"description"_s, u"D"_s},       {u"keywords"_s, u"K"_s}, {u"position"_s, u"N"_s},
    {u"caption"_s, u"C"_s},           {u"album"_s, u"ID"_s},
};
const QStringList kFlagOptions = {u"json"_s,      u"help"_s,    u"private"_s, u"public"_s,
                                  u"no-orders"_s, u"no-open"_s, u"yes"_s,     u"install-update"_s};
// Refused with its own message: a password on the command line is visible to every user of the
// machine.
const QString kPasswordOption = u"password"_s;

// An invalid date gives an empty cell rather than a formatted invalid value.
QString DateText(const CLocalDateTime& date)
{
    return date.valid ? date.value.toString(Qt::ISODate) : QString();
}

// value is always written, 0 when the text is not a number (empty text, letters, or out of int
// range); callers must check the result before using it.
bool ParseNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

} // namespace

CCliApp::CCliApp(const QStringList& arguments, CCliUserInteraction& seam, CSelfUpdate& updater)
    : m_arguments(arguments), m_seam(seam), m_updater(updater)
{
    // Makes this object the receiver of update offers from the session's login answer, so
    // OfferUpdate runs inside m_community.login.
    m_community.SetUpdateOffer(this);
}

void CCliApp::OfferUpdate(const QString& text, const QString& packageUrl, bool required)
{
    PrintError(u"the service offers an update: %1"_s.arg(text));
    // Replacing the program is never a side effect of answering questions: a scheduled "--yes backup"
    // must not swap the program under its owner.
    if (Has(u"install-update"_s)) {
        m_updateStarted = m_updater.DownloadAndRunUpdate(packageUrl);
    } else {
        PrintError(u"run the command again with --install-update to install it over this program"_s);
    }
    // Example: a required update without --install-update leaves m_updateStarted false and
    // m_updateRequired true, so LogIn ends with kRefused; an optional one leaves both false and
    // the command runs.
    m_updateRequired = required && !m_updateStarted;
}

QString CCliApp::HelpText()
{
    return uR"(Usage: albrevo-cli [OPTIONS] COMMAND [ARGUMENTS]

A non-interactive front end of Albrevo Assistant for the Velmora community service.

Connection and login:
  --service HOST[:PORT]   the service host (default: the "Service"/"host" setting)
  --web URL               the web site (default: the "Service"/"web" setting)
  --user NAME             the member's user name (default: the remembered login)
  --password-file FILE    read the password from the first line of FILE; or set ALBREVO_PASSWORD
                          (default: the remembered password). Never given as a plain argument.
  --json                  print JSON instead of tab-separated columns with a header line
  --yes                   answer Yes to questions (a backup never asks: it skips what it cannot fetch)
  --install-update        install an update the service offers at login over this program; the
                          command itself is then not carried out (exit code 5)
  --version               print the version of this program

Program modes (instead of a command):
  -compress               pack this program into "update.dat" beside it, the package of an update
  -update -path=TARGET    replace TARGET by this program (how a downloaded update installs itself)

Commands:
  login                                   log in and show the membership
  topics                                  the album topics
  favorites                               the favourite users
  albums [USER]                           the member's albums, or a favourite user's
  photos ALBUM_ID                         the photos of an album
  create-album --title T --topic ID [--description D] [--keywords K] [--private] [--no-orders]
  update-album ALBUM_ID [--title T] [--description D] [--keywords K] [--topic ID] [--position N]
               [--private|--public]
  delete-album ALBUM_ID
  add-photo ALBUM_ID FILE [--title T] [--caption C]     uploads the JPEG file as it is
  update-photo PHOTO_ID ALBUM_ID [--title T] [--caption C] [--position N]
  move-photo PHOTO_ID FROM_ALBUM TO_ALBUM
  delete-photo PHOTO_ID ALBUM_ID
  web-url invite|ecard|prints ID          print the url the client would open in the browser
  backup [DIR] [--album ID] [--no-open]   copy every photo of the member into DIR, by default the
                                          folder My Velmora Photos (USER) on the desktop, with an
                                          HTML report, opened in the browser unless --no-open.
                                          Photos already there are not fetched again. --album backs
                                          up one album. Photos that cannot be retrieved are listed
                                          on stdout.

Arguments after "--" are never read as options.

Output is UTF-8. In tab-separated output a tab, line feed, carriage return or backslash inside a value
is written as \t, \n, \r or \\, any other control character as \xHH (its code in hexadecimal).
Upload and backup progress go to stderr when stderr is a terminal.

Exit codes: 0 success, 1 the service refused (its message on stderr), 2 the service could not be
reached, 3 usage error, 4 a backup is incomplete (photos skipped or the report not written), 5 an update
is being installed and the command was not carried out.
)"_s;
}

bool CCliApp::ParseArguments(QString& error)
{
    for (const auto& [name, valueName] : kValueOptions) {
        // Value options get no description; they appear only in HelpText, not in the parser's own
        // help.
        m_parser.addOption(QCommandLineOption(name, QString(), valueName));
    }
    for (const QString& name : kFlagOptions) {
        m_parser.addOption(QCommandLineOption(name));
    }
    // The password option is registered, hidden, so the parser accepts it and the check below can
    // answer with its own message instead of "unknown option".
    QCommandLineOption password(kPasswordOption, QString(), u"PASSWORD"_s);
    password.setFlags(QCommandLineOption::HiddenFromHelp);
    m_parser.addOption(password);

    // The parser skips the first argument as the program's name.
    const bool parsed = m_parser.parse(QStringList{u"albrevo-cli"_s} + m_arguments);
    const qsizetype optionsEnd = m_arguments.indexOf(u"--"_s);
    // Only arguments before "--" are checked: in "add-photo 3 -- --password" the last word is a
    // file name, not the option.
    const QStringList options = optionsEnd < 0 ? m_arguments : m_arguments.first(optionsEnd);
    const bool passwordGiven = std::any_of(options.begin(), options.end(), [](const QString& argument) {
        return argument == u"--"_s + kPasswordOption || argument.startsWith(u"--"_s + kPasswordOption + u'=');
    });
    // This check comes before the parse result, so a password given on the command line is
    // reported even when the parse also failed for another reason.
    if (passwordGiven) {
        error = u"the password is never taken as an argument: use --password-file or ALBREVO_PASSWORD"_s;
        return false;
    }
    if (!parsed) {
        error = m_parser.errorText();
        return false;
    }
    m_positional = m_parser.positionalArguments();
    // The first positional argument is the command; m_positional then holds only its arguments,
    // which the commands address from index 0.
    m_command = m_positional.isEmpty() ? QString() : m_positional.takeFirst();
    m_json = Has(u"json"_s);
    return true;
}

int CCliApp::Usage(const QString& error) const
{
    PrintError(error);
    std::fputs("Try 'albrevo-cli --help'.\n", stderr);
    return kUsage;
}

bool CCliApp::NumberArgument(int index, const QString& name, int& value, QString& error) const
{
    // A missing argument reads, for example, "photos needs ALBUM_ID".
    if (index >= m_positional.size()) {
        error = u"%1 needs %2"_s.arg(m_command, name);
        return false;
    }
    // Every numbered argument names an album or a photo, and those are numbered from 1.
    if (!ParseNumber(m_positional[index], value) || value < 1) {
        error = u"%1 is not a number above 0: %2"_s.arg(name, m_positional[index]);
        return false;
    }
    return true;
}

int CCliApp::Run()
{
    QString error;
    if (!ParseArguments(error)) {
        return Usage(error);
    }
    // Help is handled before the empty-command check, so "albrevo-cli --help" alone prints it and
    // exits 0.
    if (Has(u"help"_s) || m_command == u"help"_s) {
        std::fputs(HelpText().toLocal8Bit().constData(), stdout);
        return kOk;
    }
    if (m_command.isEmpty()) {
        return Usage(u"no command given"_s);
    }
    // The seam learns about --yes before any command runs, so questions asked during login are
    // already answered.
    m_seam.SetAnswerYes(Has(u"yes"_s));
    SetServiceOverrides(Option(u"service"_s), Option(u"web"_s));

    using Command = int (CCliApp::*)();
    // Built on each run; a name not in the table, including a misspelling, ends as a usage error.
    const QHash<QString, Command> commands = {
        {u"login"_s, &CCliApp::CmdLogin},
        {u"topics"_s, &CCliApp::CmdTopics},
        {u"favorites"_s, &CCliApp::CmdFavorites},
        {u"albums"_s, &CCliApp::CmdAlbums},
        {u"photos"_s, &CCliApp::CmdPhotos},
        {u"create-album"_s, &CCliApp::CmdCreateAlbum},
        {u"update-album"_s, &CCliApp::CmdUpdateAlbum},
        {u"delete-album"_s, &CCliApp::CmdDeleteAlbum},
        {u"add-photo"_s, &CCliApp::CmdAddPhoto},
        {u"update-photo"_s, &CCliApp::CmdUpdatePhoto},
        {u"move-photo"_s, &CCliApp::CmdMovePhoto},
        {u"delete-photo"_s, &CCliApp::CmdDeletePhoto},
        {u"web-url"_s, &CCliApp::CmdWebUrl},
        {u"backup"_s, &CCliApp::CmdBackup},
    };
    const auto command = commands.constFind(m_command);
    if (command == commands.constEnd()) {
        return Usage(u"unknown command %1"_s.arg(m_command));
    }
    // Calls the member function found on this object; its return value is the exit code.
    return (this->*command.value())();
}

bool CCliApp::Has(const QString& option) const
{
    // True whenever the option was given, for value options as well as flags.
    return m_parser.isSet(option);
}

QString CCliApp::Option(const QString& option) const
{
    // An option that was not given yields an empty string.
    return m_parser.value(option);
}

bool CCliApp::Option(const QString& option, int& value) const
{
    // An option not given reads as empty text and so returns false as well.
    return ParseNumber(Option(option), value);
}

int CCliApp::TakeCredentials()
{
    // The user comes from --user, otherwise from the remembered login in the settings.
    const QString user = Has(u"user"_s) ? Option(u"user"_s) : Settings().Read(settings::CommunityUser);
    QString password;
    // The password comes from the first match of: --password-file, ALBREVO_PASSWORD, the
    // remembered password.
    if (Has(u"password-file"_s)) {
        QFile file(Option(u"password-file"_s));
        if (!file.open(QIODevice::ReadOnly)) {
            // An unreadable password file is a usage error, reported before the user name is
            // checked.
            return Usage(u"cannot read the password file %1"_s.arg(file.fileName()));
        }
        password = QString::fromUtf8(file.readLine());
        // Only the first line is used, with its line ending removed: "secret\r\n" gives "secret".
        // An empty password is passed on as it is.
        while (password.endsWith(u'\n') || password.endsWith(u'\r')) {
            password.chop(1);
        }
    } else if (qEnvironmentVariableIsSet("ALBREVO_PASSWORD")) {
        password = qEnvironmentVariable("ALBREVO_PASSWORD");
    } else {
        password = Settings().Read(settings::CommunityPass);
    }
    // The user name is checked only after the password has been read, so an empty user name is
    // reported even when a password was found.
    if (user.isEmpty()) {
        return Usage(u"no user name: give --user or log in once with the desktop client"_s);
    }
    m_community.SetCredentials(user, password);
    return kOk;
}

int CCliApp::LogIn()
{
    if (const int result = TakeCredentials(); result != kOk) {
        return result;
    }
    bool loggedIn = false;
    // A false return from login means no exchange with the service; loggedIn false with a true
    // return means the service refused the login.
    if (!m_community.login(loggedIn)) {
        return kUnreachable;
    }
    // The update flags are checked before the login result, since OfferUpdate set them during
    // login.
    if (m_updateStarted) {
        // The new version takes over; this run ends here, without carrying out the command.
        PrintError(u"an update is being installed; the command was not carried out: run it again when "
                   u"the update has finished"_s);
        return kUpdating;
    }
    if (m_updateRequired) {
        PrintError(u"this version must be updated before it can be used"_s);
        return kRefused;
    }
    return loggedIn ? kOk : kRefused;
}

int CCliApp::Outcome(bool succeeded) const
{
    if (succeeded) {
        return kOk;
    }
    // The seam tells a failed connection from a refusal by the service: 2 against 1.
    return m_seam.Unreachable() ? kUnreachable : kRefused;
}

void CCliApp::PrintAlbums(const CAlbumList& albums) const
{
    CTableOutput table({u"ID"_s, u"POSITION"_s, u"TITLE"_s, u"PHOTO_COUNT"_s, u"PHOTOS_AVAILABLE"_s,
                        u"HITS"_s, u"DOWNLOADS"_s, u"PRIVATE"_s, u"ALLOW_ORDERS"_s, u"SIZE_K"_s,
                        u"TOPIC_ID"_s, u"TOPIC_NAME"_s, u"CREATE_DATE"_s, u"EDIT_DATE"_s, u"DESCRIPTION"_s,
                        u"KEYWORDS"_s, u"OWNER"_s},
                       m_json);
    for (const CAlbum& a : albums) {
        // The values must stay in the order of the column heads; the album's views fill the HITS
        // column.
        table.AddRow({a.albumId, a.position, a.title, a.photoCount, a.photosAvailable, a.views, a.downloads,
                      a.isPrivate, a.allowOrders, a.sizeK, a.topicId, a.topicName, DateText(a.created),
                      DateText(a.edited), a.description, a.keywords, a.owner});
    }
    table.Print();
}

void CCliApp::PrintPhotos(const CPhotoList& photos) const
{
    CTableOutput table({u"ID"_s, u"ALBUM_ID"_s, u"POSITION"_s, u"TITLE"_s, u"CAPTION"_s, u"WIDTH"_s,
                        u"HEIGHT"_s, u"SIZE_K"_s, u"URL_THUMB"_s, u"URL_PHOTO"_s, u"URL_FULL"_s},
                       m_json);
    for (const CPhoto& p : photos) {
        // The values must stay in the order of the column heads above.
        table.AddRow({p.photoId, p.albumId, p.position, p.title, p.caption, p.width, p.height, p.sizeK,
                      p.thumbnailUrl, p.photoUrl, p.fullUrl});
    }
    table.Print();
}
