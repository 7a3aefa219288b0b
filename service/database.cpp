#include "database.h"

#include <sqlite3.h>

#include "statement.h"

CDatabase::CDatabase(const QString& path)
{
    const QByteArray file = path.toUtf8();
    // NOMUTEX opens the handle without SQLite's own locking, so every caller must serialise its
    // use.
    const int code = sqlite3_open_v2(
        file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // A failed open can still leave a handle that holds the message and must be closed.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw CDatabaseError("cannot open " + file.toStdString() + ": " + message);
    }
    // A locked database is waited on for up to 5000 ms before a busy error.
    sqlite3_busy_timeout(m_db, 5000);
    // Write-ahead logging keeps a crash from tearing a half-written command into the file; NORMAL
    // synchronisation is enough for a stand-in that must survive restarts, not power cuts.
    Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

CDatabase::~CDatabase()
{
    // The v2 close defers the real close until every statement still open is finalised.
    sqlite3_close_v2(m_db);
}

void CDatabase::Exec(const char* sql)
{
    char* error = nullptr;
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errstr(code);
        sqlite3_free(error);
        throw CDatabaseError(message);
    }
}

CStatement CDatabase::Prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr), sql);
    return CStatement(this, statement);
}

qint64 CDatabase::LastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int CDatabase::Changes() const
{
    return sqlite3_changes(m_db);
}

void CDatabase::Check(int code, const char* what) const
{
    // ROW and DONE count as success, so step results can pass through Check as well.
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) {
        throw CDatabaseError(std::string(what) + ": " + sqlite3_errmsg(m_db));
    }
}
