#pragma once

#include <QStringList>

// A session operation refused because another one was waiting is a fault of whoever started it: the
// refusal fails the running test, unless the test holds a CExpectedRefusals while it provokes one.
void InstallSessionRefusalCheck();

// Collects the refusals instead of failing the test, for its lifetime.
class CExpectedRefusals {
public:
    CExpectedRefusals();
    ~CExpectedRefusals();
    CExpectedRefusals(const CExpectedRefusals&) = delete;
    CExpectedRefusals& operator=(const CExpectedRefusals&) = delete;

    QStringList messages;
};
