#pragma once

#include <stdexcept>

#include <QString>

struct sqlite3;
class CStatement;

// A failure of the database: the command that met it stores nothing and the member is told to try
// again.
class CDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One SQLite database file, opened for the life of the service. Text goes in and out as UTF-8.
// Not thread-safe by itself: the store serialises every use behind its lock.
class CDatabase {
public:
    explicit CDatabase(const QString& path);
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Runs one or more statements that return no rows.
    void Exec(const char* sql);
    CStatement Prepare(const char* sql);
    qint64 LastInsertId() const;
    int Changes() const;

    // Throws CDatabaseError with SQLite's own message when code is not a success.
    void Check(int code, const char* what) const;

private:
    sqlite3* m_db = nullptr;
};
