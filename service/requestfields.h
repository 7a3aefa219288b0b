#pragma once

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// The fields of one command, whether they came in the url's query or in a form. Values are kept as the
// bytes that arrived (Windows-1252) and decoded on reading. A name given twice keeps its last value.
class CRequestFields {
public:
    // The query of a command url as the client writes it: nothing is escaped, so a user name may hold
    // "&", "=", "%" or blanks. Pairs are cut at every "&", except that "u" runs up to the last "&p="
    // and "favoriteUser" up to the last "&c=", the fields the client always writes right after them.
    // No percent-decoding takes place.
    static CRequestFields FromQuery(QByteArrayView query);
    // An "application/x-www-form-urlencoded" body: cut at every "&", "+" and "%XX" decoded.
    static CRequestFields FromUrlEncoded(QByteArrayView body);

    void Set(const QByteArray& name, const QByteArray& value);
    // Adds every field of other, replacing fields of the same name.
    void Merge(const CRequestFields& other);

    bool Has(QByteArrayView name) const;
    QByteArray Raw(QByteArrayView name) const;
    // The value decoded from Windows-1252; empty when the field is missing.
    QString Text(QByteArrayView name) const;
    // A whole decimal number in the 32-bit range, with an optional sign and nothing else; no value for
    // a missing field, an empty one or anything else.
    std::optional<qint32> Number(QByteArrayView name) const;

    const QList<QPair<QByteArray, QByteArray>>& All() const { return m_fields; }

private:
    // Where a name stands in the list, or -1.
    qsizetype IndexOf(QByteArrayView name) const;

    // In the order the names first came; a name given again keeps its place and takes the new value.
    QList<QPair<QByteArray, QByteArray>> m_fields;
    // Every name's place in m_fields: a list update carries some ten fields for each of thousands of
    // records, and each is looked up several times.
    QHash<QByteArray, qsizetype> m_index;
};

// Decodes "%XX" sequences; anything else, a malformed "%" included, stays as it is.
QByteArray PercentDecode(QByteArrayView text);

// A name the client sent without escaping, or that a browser escaped on its way: the bytes as they
// came (Windows-1252) first, then, when they hold a "%", the percent-decoded bytes (UTF-8 when they
// form valid UTF-8, else Windows-1252). Used to look a member up by either spelling.
QList<QString> NameSpellings(const QByteArray& raw);
