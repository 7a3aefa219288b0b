#include "transaction.h"

#include "database.h"

CTransaction::CTransaction(CDatabase& database) : m_database(database)
{
    m_database.Exec("BEGIN IMMEDIATE");
}

CTransaction::~CTransaction()
{
    if (m_open) {
        try {
            m_database.Exec("ROLLBACK");
        } catch (const CDatabaseError&) {
            // SQLite has already rolled back a transaction whose statement failed hard.
        }
    }
}

void CTransaction::Commit()
{
    m_database.Exec("COMMIT");
    m_open = false;
}
