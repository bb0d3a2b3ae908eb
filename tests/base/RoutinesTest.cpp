/*
 * Tests shared routines: the digit check, decimal display formats, and the message helpers, whose
 * dialogs ui::ScriptedMessages records and answers. It also tests GetNameCodes, which builds code
 * letters per character from an Ime.DCT dictionary file. Because text::ImeDictionary caches the
 * dictionary, the tests clear that cache after writing or removing the file.
 */
#include "base/Function.h"
#include "platform/text/Gbk.h"
#include "platform/ui/MessageService.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QFile>

TEST(Routines, IsAllDigits) {
    struct Case {
        const char* text;
        bool want;
    };
    // Only ASCII 0 to 9 count: a full-width digit, a space or a minus fails, and the empty string
    // passes.
    const Case cases[] = {{"", true},    {"0123456789", true}, {"12a", false},
                          {"０", false}, {" 1", false},        {"-1", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsAllDigits(QString::fromUtf8(c.text)), c.want) << c.text;
}

TEST(Routines, DecimalDisplayFormat) {
    EXPECT_EQ(DecimalDisplayFormat(0), QStringLiteral("0"));
    EXPECT_EQ(DecimalDisplayFormat(2), QStringLiteral("0.00"));
    EXPECT_EQ(DecimalDisplayFormat(3), QStringLiteral("0.000"));
    EXPECT_EQ(DecimalDisplayFormat(-1), QStringLiteral("0."));
}

TEST(Routines, ShowInfoAndAskExitUnsaved) {
    ui::ScriptedMessages msgs;
    ShowInfo(QStringLiteral("已保存"));
    ASSERT_EQ(msgs.requests().size(), 1);
    EXPECT_EQ(msgs.requests()[0].caption, QStringLiteral("信息"));
    EXPECT_EQ(msgs.requests()[0].icon, ui::MsgIcon::Information);
    // Enter at once takes No, the default button.
    EXPECT_FALSE(AskExitUnsaved());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("数据未存盘，是否退出？"));
    EXPECT_EQ(msgs.requests()[1].caption, QStringLiteral("提示！"));
    // Queues the Yes answer for the next question, so the second AskExitUnsaved returns true.
    msgs.answer(ui::yesText());
    EXPECT_TRUE(AskExitUnsaved());
}

namespace {
// A dictionary line: the character in GBK, then the letters at bytes 7, 13 and 37.
QByteArray dictLine(const QString& ch, char wb, char wbh, char py) {
    QByteArray line = text::toGbk(ch);
    // For example, a two-byte GBK character gets 34 spaces; indexes 6 and 12 are then overwritten,
    // and the pinyin letter becomes byte 37.
    line += QByteArray(36 - line.size(), ' ');
    line[6] = wb;
    line[12] = wbh;
    line += py;
    return line + "\r\n";
}
}  // namespace

TEST(Routines, GetNameCodesPerCharacter) {
    ProgramDir dir;
    {
        QFile f(dir.file(QStringLiteral("Ime.DCT")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dictLine(QStringLiteral("苹"), 'a', 'h', 'p'));
        f.write(dictLine(QStringLiteral("果"), 'j', 's', 'g'));
        f.write(dictLine(QStringLiteral("果"), 'x', 'x', 'x'));  // the first line counts
        // A blank stroke letter adds nothing to wbh, so "苹果汁" gives "hs" there but "pgz" and "aji"
        // in the others.
        f.write(dictLine(QStringLiteral("汁"), 'i', ' ', 'z'));  // no stroke letter
    }
    // Without clearing, a dictionary loaded earlier would be reused instead of this file.
    text::ImeDictionary::clearCache();
    struct Case {
        const char* name;
        const char *py, *wbh, *wb;
    };
    // Characters missing from the dictionary, such as A, B2 and X, are skipped without shifting
    // the letters of the others.
    const Case cases[] = {
        {"苹果", "pg", "hs", "aj"},
        {"A苹果", "pg", "hs", "aj"},  // a leading letter shifts nothing
        {"苹果B2", "pg", "hs", "aj"},
        {"苹果汁", "pgz", "hs", "aji"},
        {"苹X果", "pg", "hs", "aj"},
        {"龘", "", "", ""},  // not in the dictionary: adds nothing
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const text::NameCodes codes = GetNameCodes(QString::fromUtf8(c.name));
        EXPECT_EQ(codes.py, QString::fromUtf8(c.py)) << c.name;
        EXPECT_EQ(codes.wbh, QString::fromUtf8(c.wbh)) << c.name;
        EXPECT_EQ(codes.wb, QString::fromUtf8(c.wb)) << c.name;
    }
    QFile::remove(dir.file(QStringLiteral("Ime.DCT")));
    text::ImeDictionary::clearCache();
    // With the file removed, lookups give empty codes rather than failing.
    const text::NameCodes none = GetNameCodes(QStringLiteral("苹果"));
    EXPECT_TRUE(none.py.isEmpty() && none.wbh.isEmpty() && none.wb.isEmpty());
    // Clears again, so later tests do not reuse the empty dictionary.
    text::ImeDictionary::clearCache();
}

TEST(Routines, ShippedDictionaryCoversCommonNames) {
    const text::ImeDictionary& d =
        text::ImeDictionary::forFile(QStringLiteral(JXC_SOURCE_DIR "/resources/Ime.DCT"));
    EXPECT_GT(d.size(), 6000);
    const text::NameCodes c = d.codes(QStringLiteral("中国人民"));
    EXPECT_EQ(c.py, QStringLiteral("zgrm"));
    EXPECT_EQ(c.wb, QStringLiteral("klwn"));
    // Only the length is checked: one stroke letter for each of the four characters.
    EXPECT_EQ(c.wbh.size(), 4);
}
