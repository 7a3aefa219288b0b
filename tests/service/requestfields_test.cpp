/*
 * Unit tests of request parsing and answer writing, run without a service: query and url-encoded
 * fields, multipart forms, number checks, name spellings, answer encoding, fault plans and
 * loopback addresses. Each test builds byte arrays as input and compares the results directly.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "service/answer.h"
#include "service/faultinjector.h"
#include "service/formdata.h"
#include "service/requestfields.h"

using namespace Qt::StringLiterals;

TEST(RequestFields, ReadsCommandQueriesAsTheClientWritesThem)
{
    const struct {
        QByteArray query;
        QByteArray user;
        QByteArray command;
        QByteArray favorite;
        QByteArray build;
    } cases[] = {
        {"v=1&u=demo&p=HASH&a=login&c=3895", "demo", "login", {}, "3895"},
        {"v=1&u=Anna & Ben&p=HASH&a=login&c=3895", "Anna & Ben", "login", {}, "3895"},
        {"v=1&u=a=b&p=x&p=HASH&a=login&c=3895", "a=b&p=x", "login", {}, "3895"},
        {"v=1&u=100%41&p=HASH&a=login&c=3895", "100%41", "login", {}, "3895"},
        {"v=1&u=J\xfcrgen+1&p=HASH&a=login&c=3895", "J\xfcrgen+1", "login", {}, "3895"},
        {"v=1&u=demo&p=HASH&a=getAllAlbums&favoriteUser=Tom & Jerry&c=3895", "demo", "getAllAlbums",
         "Tom & Jerry", "3895"},
        {"v=1&u=demo&p=HASH&a=getAllAlbums&favoriteUser=x&c=1&c=3895", "demo", "getAllAlbums", "x&c=1",
         "3895"},
    };
    // The cases show that values stay raw: blanks, ampersands, equals signs, percent escapes, plus
    // signs and high bytes are kept as written, and a value reaches up to the last occurrence of
    // the next field, so u=a=b&p=x&p=HASH gives the user a=b&p=x, and favoriteUser=x&c=1&c=3895
    // gives x&c=1.
    for (const auto& c : cases) {
        const CRequestFields fields = CRequestFields::FromQuery(c.query);
        EXPECT_EQ(fields.Raw("u"), c.user) << c.query.toStdString();
        EXPECT_EQ(fields.Raw("p"), "HASH") << c.query.toStdString();
        EXPECT_EQ(fields.Raw("a"), c.command) << c.query.toStdString();
        EXPECT_EQ(fields.Raw("favoriteUser"), c.favorite) << c.query.toStdString();
        EXPECT_EQ(fields.Raw("c"), c.build) << c.query.toStdString();
    }
    // The trailing x without an equals sign still counts as a present field, and a negative number
    // is read with its sign.
    const CRequestFields parameters =
        CRequestFields::FromQuery("v=1&u=x&p=H&a=delPhoto&c=1&photoID=7&albumID=-3&x");
    EXPECT_EQ(parameters.Number("photoID"), 7);
    EXPECT_EQ(parameters.Number("albumID"), -3);
    EXPECT_TRUE(parameters.Has("x"));
}

TEST(RequestFields, ARepeatedNameKeepsItsFirstPlaceAndTakesTheLastValue)
{
    using Pairs = QList<QPair<QByteArray, QByteArray>>;
    // a keeps its first position but takes the later value 3, and c without an equals sign has an
    // empty value.
    const Pairs expected{{"a", "3"}, {"b", "2"}, {"c", ""}};
    EXPECT_EQ(CRequestFields::FromQuery("a=1&b=2&a=3&c").All(), expected);
    // FromUrlEncoded decodes %33 to 3, while FromQuery keeps values raw.
    EXPECT_EQ(CRequestFields::FromUrlEncoded("a=1&b=2&a=%33&c").All(), expected);

    CRequestFields merged = CRequestFields::FromQuery("a=1&b=2");
    // Merge overwrites names already present in place and appends new ones, and among the merged
    // duplicates the last value wins, so b becomes 8.
    merged.Merge(CRequestFields::FromUrlEncoded("b=9&d=4&b=8"));
    EXPECT_EQ(merged.All(), (Pairs{{"a", "1"}, {"b", "8"}, {"d", "4"}}));

    // A list update with thousands of records: every field is found under its own name.
    CRequestFields records;
    // Overwriting the even titles must not add entries, so the count stays at 10000.
    for (int i = 0; i < 5000; ++i) {
        records.Set("photoID" + QByteArray::number(i), QByteArray::number(i * 7));
        records.Set("title" + QByteArray::number(i), "first");
    }
    for (int i = 0; i < 5000; i += 2) {
        records.Set("title" + QByteArray::number(i), "second");
    }
    ASSERT_EQ(records.All().size(), 10000);
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(records.Number("photoID" + QByteArray::number(i)), i * 7);
        ASSERT_EQ(records.Raw("title" + QByteArray::number(i)), i % 2 == 0 ? "second" : "first");
    }
    // Lookups match whole names only: photoID5000 was never set, prefixes such as title or photoID
    // are not found, and Raw gives an empty array for a missing name.
    EXPECT_FALSE(records.Has("photoID5000"));
    EXPECT_FALSE(records.Has("title"));
    EXPECT_EQ(records.Raw("photoID"), QByteArray());
}

TEST(FormData, ReadsThePartsOfAFormAndRefusesWhatIsNone)
{
    const QByteArray type = "multipart/form-data; boundary=b0";
    // The file content holds a zero byte, a line break and a line beginning --b1, none of which
    // may end the part since they do not match the b0 boundary.
    const QByteArray jpeg("\xff\xd8\0\r\n--b1\r\n\xff\xd9", 13);
    // Text before the first boundary and after the closing one is ignored; the second part's
    // header name is in lower case, and its file name holds a semicolon and escaped quotes.
    const QByteArray form =
        "preamble\r\n--b0\r\nContent-Disposition: form-data; name=\"u\"\r\n\r\nJ\xfcrgen\r\n"
        "--b0\r\ncontent-disposition: form-data; name=\"jpegFile\"; filename=\"a;\\\"b\\\".jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n" +
        jpeg + "\r\n--b0\r\nContent-Disposition: form-data; name=\"empty\"\r\n\r\n\r\n--b0--\r\nepilogue";
    const std::optional<QList<FormPart>> parts = ParseFormData(type, form);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 3);
    EXPECT_EQ((*parts)[0].name, "u");
    EXPECT_EQ((*parts)[0].content, "J\xfcrgen");
    EXPECT_EQ((*parts)[1].name, "jpegFile");
    // The backslash escapes are removed from the quoted file name.
    EXPECT_EQ((*parts)[1].fileName, "a;\"b\".jpg");
    EXPECT_EQ((*parts)[1].content, jpeg);
    // An empty part body is read as empty content, not refused.
    EXPECT_EQ((*parts)[2].content, "");
    // The media type is matched without regard to letter case, and the boundary may be quoted.
    EXPECT_TRUE(ParseFormData("Multipart/Form-Data; boundary=\"b0\"", form));
    // A body holding only the closing boundary is a valid form with no parts.
    const std::optional<QList<FormPart>> none = ParseFormData(type, "--b0--\r\n");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());

    // Refused are a missing or empty boundary, another media type, an empty or formless body, a
    // form cut before its closing boundary or inside its first headers, a part without a name or
    // with an empty one, headers with no blank line after them, and a boundary followed by other
    // text.
    const struct {
        QByteArray type;
        QByteArray body;
    } refused[] = {
        {"multipart/form-data", form},
        {"multipart/form-data; boundary=", form},
        {"text/plain; boundary=b0", form},
        {type, ""},
        {type, "not a form!!"},
        {type, form.first(form.indexOf("--b0--"))},
        {type, form.first(60)},
        {type, "--b0\r\nContent-Disposition: form-data\r\n\r\nx\r\n--b0--"},
        {type, "--b0\r\nContent-Disposition: form-data; name=\"\"\r\n\r\nx\r\n--b0--"},
        {type, "--b0\r\nContent-Disposition: form-data; name=\"a\"\r\nx\r\n--b0\r\n\r\n\r\n--b0--"},
        {type, "--b0junk\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--b0--"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(ParseFormData(c.type, c.body)) << c.type.toStdString() << " / " << c.body.toStdString();
    }
}

TEST(RequestFields, NumbersAreWholeDecimalsInRange)
{
    // Numbers are plain decimal digits with an optional sign that fit in 32 bits; blanks, hex,
    // exponents and values past the range give no number.
    const struct {
        QByteArray text;
        std::optional<qint32> number;
    } cases[] = {{"0", 0},
                 {"+12", 12},
                 {"-2147483648", std::numeric_limits<qint32>::min()},
                 {"2147483647", std::numeric_limits<qint32>::max()},
                 {"2147483648", {}},
                 {"", {}},
                 {"-", {}},
                 {" 1", {}},
                 {"1 ", {}},
                 {"0x10", {}},
                 {"12345678901", {}},
                 {"1e3", {}}};
    for (const auto& c : cases) {
        CRequestFields fields;
        fields.Set("n", c.text);
        EXPECT_EQ(fields.Number("n"), c.number) << c.text.toStdString();
    }
    // A missing field gives no number either.
    EXPECT_EQ(CRequestFields().Number("n"), std::nullopt);
}

TEST(RequestFields, NameSpellingsCoverWhatABrowserEscaped)
{
    // NameSpellings lists the name as written first, then its percent-decoded form when it
    // differs, read as UTF-8 or, when the bytes are not UTF-8, as Windows-1252.
    EXPECT_EQ(NameSpellings("demo"), QList<QString>{u"demo"_s});
    EXPECT_EQ(NameSpellings("J%C3%BCrgen"), (QList<QString>{u"J%C3%BCrgen"_s, u"Jürgen"_s}));
    EXPECT_EQ(NameSpellings("J%FCrgen"), (QList<QString>{u"J%FCrgen"_s, u"Jürgen"_s}));
    // A lone percent sign decodes to nothing new, so only the written form is listed.
    EXPECT_EQ(NameSpellings("100%"), (QList<QString>{u"100%"_s}));
    // PercentDecode keeps incomplete or non-hex escapes as written and still decodes valid ones
    // after them.
    EXPECT_EQ(PercentDecode("a%2"), "a%2");
    EXPECT_EQ(PercentDecode("%zz%41"), "%zzA");
}

TEST(Answer, WritesLinesWithLineBreaksAsBrInWindows1252)
{
    CAnswer answer = CAnswer::Success();
    // Set on an existing key replaces its value in place and SetRecord writes numbered keys such
    // as ID_0, so the first TITLE value never reaches the output.
    answer.Set(u"TITLE"_s, u"Été\r\nà Nice\n€"_s).SetRecord(u"ID"_s, 0, 7).Set(u"TITLE"_s, u"again"_s);
    EXPECT_EQ(answer.Encode(), "1\nTITLE||again\nID_0||7\n");
    // Encode takes the line ending as its argument; values are written in Windows-1252, and each
    // CRLF, LF or CR becomes one <br>.
    EXPECT_EQ(CAnswer::Success().Set(u"T"_s, u"Été\r\nà\n€\rx"_s).Encode("\r\n"),
              "1\r\nT||\xC9t\xE9<br>\xE0<br>\x80<br>x\r\n");
    const CAnswer failure = CAnswer::Failure(u"Nope"_s, u"http://x/y"_s, u"Why"_s);
    EXPECT_FALSE(failure.IsSuccess());
    EXPECT_EQ(failure.Encode(), "0\nError||Nope\nURL||http://x/y\nURLMessage||Why\n");
    // Each pair of bars in a value gets a blank between them, so "a||b" becomes "a| |b" and three
    // bars become "| | |", and no || is left inside a value.
    EXPECT_EQ(EscapeAnswerValue(u"a||b|||c"_s), u"a| |b| | |c"_s);
}

TEST(Faults, ParsesTheAdminFieldsAndKnowsLoopback)
{
    QString error;
    // The plan is read like a url-encoded query: a plus is a blank and percent escapes are UTF-8.
    const std::optional<FaultPlan> fault = ParseFaultPlan(
        "fault=refuse&match=login&count=all&text=Bitte+sp%C3%A4ter&url=http%3A%2F%2Fx", &error);
    ASSERT_TRUE(fault) << error.toStdString();
    EXPECT_EQ(fault->kind, FaultPlan::Kind::Refuse);
    EXPECT_EQ(fault->match, u"login"_s);
    // count=all is stored as a negative count.
    EXPECT_LT(fault->count, 0);
    EXPECT_EQ(fault->text, u"Bitte später"_s);
    EXPECT_EQ(fault->url, u"http://x"_s);
    // An empty or unknown fault, a zero count and a bytes value that is not a number are refused,
    // each with a message.
    for (const QByteArray bad : {"fault=", "fault=boom", "fault=drop&count=0", "fault=slow&bytes=many"}) {
        EXPECT_FALSE(ParseFaultPlan(bad, &error)) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }

    CFaultInjector faults;
    // A plan with count 2 matches picture requests twice and is then used up; a command request
    // for login does not match it.
    faults.Add(*ParseFaultPlan("fault=drop&match=picture&count=2", &error));
    EXPECT_FALSE(faults.Take(u"command"_s, u"login"_s));
    EXPECT_TRUE(faults.Take(u"picture"_s, QString()));
    EXPECT_TRUE(faults.Take(u"picture"_s, QString()));
    EXPECT_FALSE(faults.Take(u"picture"_s, QString()));

    EXPECT_TRUE(IsLoopbackAddress("127.0.0.1"));
    EXPECT_TRUE(IsLoopbackAddress("127.1.2.3"));
    EXPECT_TRUE(IsLoopbackAddress("::1"));
    EXPECT_TRUE(IsLoopbackAddress("::ffff:127.0.0.1"));
    EXPECT_FALSE(IsLoopbackAddress("10.0.0.1"));
    EXPECT_FALSE(IsLoopbackAddress("::ffff:10.0.0.1"));
    EXPECT_FALSE(IsLoopbackAddress(""));
}
