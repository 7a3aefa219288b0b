#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One answer of the command endpoints: a status line ("1" for success, "0" for a refusal), then
// key/value lines "key||value", each ended by LF, in Windows-1252. Line breaks inside a value travel
// as "<br>"; records of a list are spread over keys FIELD_index.
class CAnswer {
public:
    static CAnswer Success();
    // A refusal with the text the member sees; url and link text name a web page that explains it.
    static CAnswer Failure(const QString& error, const QString& url = QString(),
                           const QString& urlMessage = QString());

    bool IsSuccess() const { return m_success; }
    QString ErrorText() const;

    CAnswer& Set(const QString& key, const QString& value);
    CAnswer& Set(const QString& key, qint64 value);
    CAnswer& SetRecord(const QString& field, int index, const QString& value);
    CAnswer& SetRecord(const QString& field, int index, qint64 value);

    // The bytes on the wire; lineEnd is LF, or CR LF when a fault asks for it.
    QByteArray Encode(QByteArrayView lineEnd = "\n") const;

private:
    explicit CAnswer(bool success) : m_success(success) {}

    bool m_success;
    QList<QPair<QString, QString>> m_lines;
};

// A value as it must travel: every line break becomes "<br>", and "||", which would end the value
// early, is broken up so that the rest of the line is not lost.
QString EscapeAnswerValue(const QString& value);
