// The tab-separated table reaches a terminal: nothing another member typed may act on it, and a script
// reading the table from a pipe gets every character back.
#include <gtest/gtest.h>

#include "cli/clioutput.h"

using namespace Qt::StringLiterals;

namespace {

// The inverse of the table's escapes, as a script would write it.
QString Unescape(const QString& cell)
{
    QString text;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] != u'\\' || i + 1 == cell.size()) {
            text += cell[i];
            continue;
        }
        const QChar next = cell[++i];
        if (next == u't') {
            text += u'\t';
        } else if (next == u'n') {
            text += u'\n';
        } else if (next == u'r') {
            text += u'\r';
        } else if (next == u'x') {
            text += QChar(cell.mid(i + 1, 2).toUShort(nullptr, 16));
            i += 2;
        } else {
            text += next;
        }
    }
    return text;
}

} // namespace

TEST(TableOutput, NoControlCharacterReachesTheTerminalAndEveryCharacterComesBack)
{
    struct Case {
        QString value;
        QString printed;
    };
    const Case cases[] = {
        {u"Trip\tto Köln"_s, u"Trip\\tto Köln"_s},
        {u"two\nlines\r"_s, u"two\\nlines\\r"_s},
        {u"C:\\photos\\x41"_s, u"C:\\\\photos\\\\x41"_s},
        {u"\x1b]0;owned\x07\x1b[2J"_s, u"\\x1B]0;owned\\x07\\x1B[2J"_s},
        {u"csi\u009b31m del\x7f nul"_s + QChar(u'\0'), u"csi\\x9B31m del\\x7F nul\\x00"_s},
        {u"€ é ✓ \u00a0"_s, u"€ é ✓ \u00a0"_s},
    };
    for (const Case& c : cases) {
        CTableOutput table({u"TITLE"_s, u"ID"_s}, false);
        table.AddRow({c.value, 7});
        const QString text = QString::fromUtf8(table.Text());
        EXPECT_EQ(text, u"TITLE\tID\n"_s + c.printed + u"\t7\n"_s) << c.printed.toStdString();
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            EXPECT_FALSE((u < 0x20 && u != u'\t' && u != u'\n') || (u >= 0x7f && u <= 0x9f))
                << "control character " << int(u) << " in " << c.printed.toStdString();
        }
        EXPECT_EQ(Unescape(c.printed), c.value) << c.printed.toStdString();
    }
}
