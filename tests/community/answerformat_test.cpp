/*
 * Checks how ParseAnswer turns a reply body into a key-value map and how the indexed getters read
 * lists from it. The status line must be exactly 1 for success; a leading blank line is skipped.
 * The status line and every later line go into the map, split at ||, keeping only the first two
 * pieces, with <br> turned into a newline. A later duplicate key wins, a later blank line becomes
 * an empty key, and a NUL byte ends the body. A cancelled reply keeps only its raw text under
 * Entire Source.
 */
#include <gtest/gtest.h>

#include "support/membertexts.h"
#include "community/answerformat.h"
#include "support/qtprinters.h"

using namespace Qt::StringLiterals;

TEST(AnswerFormat, ReadsLinesKeysAndValues)
{
    struct Case {
        QByteArray body;
        bool success;
        QList<std::pair<QString, QString>> expected;
    };
    const Case cases[] = {
        {"1\nTITLE||Hello<br>World\n", true, {{u"1"_s, u""_s}, {u"TITLE"_s, u"Hello\nWorld"_s}}},
        {"1\nA||value||ignored||too\n", true, {{u"A"_s, u"value"_s}}},
        {"1\nkeyonly\n", true, {{u"keyonly"_s, u""_s}}},
        {"1\r\nTITLE||x\r\n", false, {{u"1\r"_s, u""_s}, {u"TITLE"_s, u"x\r"_s}}},
        {"0\nError||No such album\n", false, {{u"Error"_s, u"No such album"_s}}},
        {" 1\n", false, {{u" 1"_s, u""_s}}},
        {"\n1\nA||b", true, {{u"A"_s, u"b"_s}}},
        {"1\n\nA||b", true, {{u""_s, u""_s}}},
        {"1\nA||first\nA||second\n", true, {{u"A"_s, u"second"_s}}},
        {"1\nA||caf\xe9 \x80\n", true, {{u"A"_s, u"café €"_s}}},
        {QByteArray("1\nA||cut\0B||hidden\n", 19), true, {{u"A"_s, u"cut"_s}}},
        {"", false, {{u""_s, u""_s}}},
    };
    for (const Case& c : cases) {
        // The stale entry shows that every parse, whether it fails or not, starts from an empty
        // map.
        ResponseMap map{{u"stale"_s, u"x"_s}};
        EXPECT_EQ(ParseAnswer(c.body, false, map), c.success) << c.body.toStdString();
        EXPECT_FALSE(map.contains(u"stale"_s));
        for (const auto& [key, value] : c.expected) {
            ASSERT_TRUE(map.contains(key)) << c.body.toStdString() << " lacks " << key.toStdString();
            EXPECT_EQ(map.value(key), value) << c.body.toStdString();
        }
    }
}

TEST(AnswerFormat, KeepsTheWholeTextAndFailsWhenCancelled)
{
    ResponseMap map;
    EXPECT_FALSE(ParseAnswer("1\nA||b\n", true, map));
    EXPECT_EQ(map.value(u"Entire Source"_s), u"1\nA||b\n"_s);
    EXPECT_FALSE(map.contains(u"A"_s)) << "a cancelled answer is not read";

    // A reply line with this key overwrites the raw text stored under the same key.
    EXPECT_TRUE(ParseAnswer("1\nEntire Source||replaced\n", false, map));
    EXPECT_EQ(map.value(u"Entire Source"_s), u"replaced"_s);
}

TEST(AnswerFormat, AMissingIdEndsAListAndAnyOtherMissingFieldIsAnError)
{
    ResponseMap map;
    ASSERT_TRUE(ParseAnswer("1\nID_0||5\nTITLE_0||\nID_1||6\nID_3||8\n", false, map));
    EXPECT_EQ(GetIndexedValue(map, u"ID"_s, 0), u"5"_s);
    EXPECT_EQ(GetIndexedValue(map, u"TITLE"_s, 0), u""_s);
    // A missing ID ends a list without trouble: it gives empty text, throws nothing and adds no
    // Error entry.
    EXPECT_EQ(GetIndexedValue(map, u"ID"_s, 2), u""_s);
    EXPECT_FALSE(map.contains(u"Error"_s));

    // Any other missing indexed field throws, and Error records the key that failed, here TITLE_1.
    EXPECT_THROW(GetIndexedValue(map, u"TITLE"_s, 1), CParseError);
    EXPECT_EQ(map.value(u"Error"_s), kParseErrorText + u" (TITLE_1)"_s);
    EXPECT_EQ(GetIndexedNumber(map, u"ID"_s, 1), 6);
}
