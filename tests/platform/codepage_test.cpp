/*
 * Tests the Windows-1252 helpers: a round trip over all 256 byte values, the high control range in
 * both directions, the question mark for characters the code page lacks, lowercasing within the
 * code page, and a password hash that ignores letter case but not accents.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/qtprinters.h"

using namespace Qt::StringLiterals;

TEST(CodePage, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte) {
        all.append(static_cast<char>(byte));
    }
    const QString text = DecodeCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeCp1252(text), all);
}

TEST(CodePage, MapsTheHighControlsBothWays)
{
    struct Case {
        unsigned char byte;
        char16_t unicode;
    };
    // The unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D must map to the control characters of
    // the same value, so they survive a round trip too.
    const Case cases[] = {
        {0x80, u'€'}, {0x8A, u'Š'}, {0x8C, u'Œ'}, {0x9F, u'Ÿ'}, {0x96, u'–'}, {0xE9, u'é'},
        {0x81, 0x81}, {0x8D, 0x8D}, {0x8F, 0x8F}, {0x90, 0x90}, {0x9D, 0x9D}, {0x41, u'A'},
    };
    for (const Case& c : cases) {
        const QByteArray byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(DecodeCp1252(byte), QString(QChar(c.unicode))) << int(c.byte);
        EXPECT_EQ(EncodeCp1252(QString(QChar(c.unicode))), byte) << int(c.byte);
    }
}

TEST(CodePage, WritesAQuestionMarkForWhatItCannotHold)
{
    // A character outside the code page and an emoji stored as a surrogate pair each become a
    // single question mark.
    EXPECT_EQ(EncodeCp1252(u"a\u0100b\U0001F600c"_s), QByteArray("a?b?c"));
}

TEST(CodePage, LowerCasesLikeTheCodePage)
{
    // × and ß have no other case in the code page and stay as they are.
    EXPECT_EQ(LowerCp1252(EncodeCp1252(u"ABCxyzÀÉÞ×ŠŒŽŸß"_s)), EncodeCp1252(u"abcxyzàéþ×šœžÿß"_s));
}

TEST(CodePage, PasswordHashIgnoresLetterCase)
{
    // MD5 of zero bytes.
    EXPECT_EQ(PasswordHash(u""_s), u"d47674ac2c7e54972b55dccb0338e717"_s);
    EXPECT_EQ(PasswordHash(u"demo"_s), u"fe9d483299598c8a8a7727714d57daa4"_s);
    EXPECT_EQ(PasswordHash(u"DeMo"_s), PasswordHash(u"demo"_s));
    EXPECT_EQ(PasswordHash(u"CAFÉ"_s), PasswordHash(u"café"_s));
    EXPECT_NE(PasswordHash(u"cafe"_s), PasswordHash(u"café"_s));
}
