/*
 * Wraps one SQLite prepared statement, passing every bind and step result to its database's Check
 * and finalizing the statement when destroyed.
 */
#include "statement.h"

#include <sqlite3.h>

#include "database.h"

CStatement::CStatement(CDatabase* database, sqlite3_stmt* statement)
    : m_database(database), m_statement(statement)
{
}

CStatement::~CStatement()
{
    // A moved-from object holds null, and finalizing null does nothing.
    sqlite3_finalize(m_statement);
}

CStatement::CStatement(CStatement&& other) noexcept
    : m_database(other.m_database), m_statement(other.m_statement)
{
    other.m_statement = nullptr;
}

CStatement& CStatement::Bind(int index, qint64 value)
{
    m_database->Check(sqlite3_bind_int64(m_statement, index, value), "bind");
    return *this;
}

CStatement& CStatement::Bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, since utf8 ends with this call.
    m_database->Check(sqlite3_bind_text(m_statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                                        SQLITE_TRANSIENT),
                      "bind");
    return *this;
}

bool CStatement::Next()
{
    const int code = sqlite3_step(m_statement);
    m_database->Check(code, sqlite3_sql(m_statement));
    return code == SQLITE_ROW;
}

void CStatement::Run()
{
    while (Next()) {
    }
}

qint64 CStatement::Int(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString CStatement::Text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    // SQL NULL yields a null pointer and thus a null QString.
    return text ? QString::fromUtf8(text, size) : QString();
}
