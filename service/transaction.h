#pragma once

class CDatabase;

// One command is one transaction: it begins on construction and is rolled back on destruction
// unless it was committed, so a command that fails half-way leaves nothing behind.
class CTransaction {
public:
    explicit CTransaction(CDatabase& database);
    ~CTransaction();
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;

    void Commit();

private:
    CDatabase& m_database;
    bool m_open = true;
};
