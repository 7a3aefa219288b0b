#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// One part of a "multipart/form-data" body: a field, or a file when it names one.
struct FormPart {
    QByteArray name;
    QByteArray fileName;
    QByteArray content;
};

// The parts of a "multipart/form-data" body in the order they came, read with the boundary that the
// Content-Type value names. The service reads these bodies itself rather than through the HTTP
// library, which refuses a form of more than 1,024 parts: a list update of a big album sends five
// fields for each of up to a thousand photos. No value when the body is not such a form (no
// boundary, a part without a name, a body that ends before its closing boundary).
std::optional<QList<FormPart>> ParseFormData(QByteArrayView contentType, QByteArrayView body);

// Whether a Content-Type value announces such a form.
bool IsFormData(QByteArrayView contentType);
