#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3_stmt;
class CDatabase;

// One prepared statement; parameters are numbered from 1 and columns from 0, as SQLite counts them.
class CStatement {
public:
    CStatement(CDatabase* database, sqlite3_stmt* statement);
    ~CStatement();
    CStatement(CStatement&& other) noexcept;
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;
    CStatement& operator=(CStatement&&) = delete;

    CStatement& Bind(int index, qint64 value);
    CStatement& Bind(int index, const QString& value);

    // Steps once: true while a row is there.
    bool Next();
    // Steps to the end of a statement that returns no rows.
    void Run();

    qint64 Int(int column) const;
    QString Text(int column) const;

private:
    CDatabase* m_database;
    sqlite3_stmt* m_statement;
};
