/*
 * Splits a multipart/form-data body into named parts without the HTTP library's part limit.
 * ParseFormData takes the boundary from the Content-Type through Parameter and Parameters, then
 * walks the body one delimiter at a time. For each part it reads the header lines for the
 * Content-Disposition name and filename and slices the content up to the next CRLF-prefixed
 * delimiter. Any structural fault returns no value for the whole body instead of the parts read so
 * far.
 */
#include "formdata.h"

namespace {

bool StartsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() &&
           text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// The parameters of a header value ("form-data; name="title"; filename="a;b.jpg""), each name
// lower-cased; quoted values may hold ";" and backslash escapes.
QList<QPair<QByteArray, QByteArray>> Parameters(QByteArrayView value)
{
    QList<QPair<QByteArray, QByteArray>> parameters;
    // The text before the first ";" (the media type or disposition) is not a parameter and is
    // skipped.
    qsizetype i = value.indexOf(';');
    while (i >= 0 && i < value.size()) {
        ++i;
        const qsizetype equals = value.indexOf('=', i);
        const qsizetype semicolon = value.indexOf(';', i);
        // A segment with no "=" before the next ";" is skipped: in "form-data; flag; name=x" only
        // name is read.
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            i = semicolon;
            continue;
        }
        const QByteArray name = value.sliced(i, equals - i).trimmed().toByteArray().toLower();
        i = equals + 1;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) {
            ++i;
        }
        QByteArray text;
        if (i < value.size() && value[i] == '"') {
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                // A backslash makes the next byte literal; a backslash that is the last byte is
                // kept as it is.
                if (value[i] == '\\' && i + 1 < value.size()) {
                    ++i;
                }
                text.append(value[i]);
            }
            // Anything between the closing quote and the next ";" is ignored. For an unterminated
            // quote, i is at the end, no ";" is found and the loop ends.
            i = value.indexOf(';', i);
        } else {
            const qsizetype end = value.indexOf(';', i);
            text = value.sliced(i, (end < 0 ? value.size() : end) - i).trimmed().toByteArray();
            i = end;
        }
        parameters.append({name, text});
    }
    return parameters;
}

// The first parameter with this name wins; an absent parameter and an empty one both give an empty
// result.
QByteArray Parameter(QByteArrayView value, QByteArrayView name)
{
    for (const auto& [key, text] : Parameters(value)) {
        if (key == name) {
            return text;
        }
    }
    return QByteArray();
}

} // namespace

bool IsFormData(QByteArrayView contentType)
{
    return StartsWithNoCase(contentType.trimmed(), "multipart/form-data");
}

std::optional<QList<FormPart>> ParseFormData(QByteArrayView contentType, QByteArrayView body)
{
    const QByteArray boundary = Parameter(contentType, "boundary");
    if (!IsFormData(contentType) || boundary.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray delimiter = "--" + boundary;
    // The CRLF before each later delimiter belongs to the delimiter, so it is not part of the
    // previous part's content.
    const QByteArray nextPart = "\r\n" + delimiter;
    // Anything before the first boundary is a preamble and is skipped.
    qsizetype position = delimiter.size();
    if (!body.startsWith(delimiter)) {
        position = body.indexOf(nextPart);
        if (position < 0) {
            return std::nullopt;
        }
        position += nextPart.size();
    }
    QList<FormPart> parts;
    while (true) {
        // "--" right after a delimiter marks the closing boundary.
        if (body.sliced(position).startsWith("--")) {
            // The closing boundary; what follows it is an epilogue.
            return parts;
        }
        // Spaces and tabs are allowed after a delimiter before its CRLF.
        while (position < body.size() && (body[position] == ' ' || body[position] == '\t')) {
            ++position;
        }
        if (!body.sliced(position).startsWith("\r\n")) {
            return std::nullopt;
        }
        position += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", position);
        // The next delimiter is searched only after the blank line, so content begins after the
        // header.
        const qsizetype contentEnd = headEnd < 0 ? -1 : body.indexOf(nextPart, headEnd + 4);
        if (contentEnd < 0) {
            return std::nullopt;
        }
        const QByteArrayView head = body.sliced(position, headEnd - position);
        // If the first blank line lies past the next delimiter, the header would span two parts,
        // so the body is refused.
        if (head.contains(nextPart)) {
            // A part without the blank line that ends its header.
            return std::nullopt;
        }
        FormPart part;
        bool named = false;
        // Using <= also reads a last line that has no CRLF after it; an empty head gives one empty
        // line.
        for (qsizetype start = 0; start <= head.size();) {
            qsizetype end = head.indexOf("\r\n", start);
            end = end < 0 ? head.size() : end;
            const QByteArrayView line = head.sliced(start, end - start);
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 &&
                line.first(colon).trimmed().compare("content-disposition", Qt::CaseInsensitive) == 0) {
                const QByteArrayView value = line.sliced(colon + 1);
                for (const auto& [key, text] : Parameters(value)) {
                    if (key == "name") {
                        part.name = text;
                        named = true;
                    } else if (key == "filename") {
                        part.fileName = text;
                    }
                }
            }
            start = end + 2;
        }
        // A part with no name, or with an empty one, makes the whole body unreadable.
        if (!named || part.name.isEmpty()) {
            return std::nullopt;
        }
        // The content runs from after the blank line up to the CRLF before the next delimiter.
        part.content = body.sliced(headEnd + 4, contentEnd - headEnd - 4).toByteArray();
        parts.append(std::move(part));
        position = contentEnd + nextPart.size();
    }
}
