/*
 * Tests the global text, configuration and file helpers. Input mode, language mode, the mode
 * listener, the configured colours and the localize rules are global state, so tests that change a
 * mode set it back at the end. Each test calls a helper directly and compares its result with
 * literal expected values; the file tests work inside a QTemporaryDir.
 */
#include "components/controls/KZLocalize.h"
#include "platform/text/KZUtils.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

TEST(KZUtils, InputModeCycles) {
    QStringList shown;
    SetInputModeListener([&](const QString& s) { shown << s; });
    SetInputMode(0);
    for (int i = 0; i < 4; ++i)
        CycleInputMode();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("五笔"), QStringLiteral("五笔划"),
                                  QStringLiteral("标准"), QStringLiteral("拼音")}));
    EXPECT_EQ(InputMode(), 0);
    EXPECT_EQ(InputModeColumn(2), QStringLiteral("WBH"));
    // Mode 2 maps to the column WBH, and mode 3 has no column.
    EXPECT_TRUE(InputModeColumn(3).isEmpty());
    // The listener holds a reference to the local list, so it is cleared before that list goes out
    // of scope.
    SetInputModeListener(nullptr);
}

TEST(KZUtils, IniReadValueCutsCommentsAndTakesTheDefaultsType) {
    QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/x.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "[S]\nCount=12 # count\nName=abc*more\nEmpty=\nOn=1\nOff=0\nRate=1.5\n"
            "Day=2026-03-07\n");
    }
    const QString s = QStringLiteral("S");
    EXPECT_EQ(IniReadValue(ini, s, QStringLiteral("Count"), 0), QVariant(12));
    EXPECT_EQ(IniReadValue(ini, s, QStringLiteral("Name"), QString()),
              QVariant(QStringLiteral("abc")));
    // An empty value counts as missing, so the default 7 comes back, just as for an absent key or
    // a missing file.
    EXPECT_EQ(IniReadValue(ini, s, QStringLiteral("Empty"), 7), QVariant(7));
    EXPECT_EQ(IniReadValue(ini, s, QStringLiteral("Missing"), QStringLiteral("d")),
              QVariant(QStringLiteral("d")));
    // The default's type chooses the conversion: with a bool default "1" becomes true, and with a
    // QDate default the text is read as a date.
    EXPECT_EQ(IniReadValue(ini, s, QStringLiteral("On"), false), QVariant(true));
    EXPECT_EQ(IniReadValue(ini, s, QStringLiteral("Off"), true), QVariant(false));
    EXPECT_DOUBLE_EQ(IniReadValue(ini, s, QStringLiteral("Rate"), 0.0).toDouble(), 1.5);
    EXPECT_EQ(IniReadValue(ini, s, QStringLiteral("Day"), QDate()).toDate(), QDate(2026, 3, 7));
    EXPECT_EQ(IniReadValue(dir.path() + QStringLiteral("/none.ini"), s, QStringLiteral("Count"), 3),
              QVariant(3));
    IniWriteString(ini, s, QStringLiteral("Count"), QStringLiteral("13"));
    // The key is looked up without regard to case: count finds Count, which now holds the newly
    // written 13.
    EXPECT_EQ(IniReadValue(ini, s, QStringLiteral("count"), 0), QVariant(13));
}

TEST(KZUtils, ConvertTextOnlyInLanguageModeThree) {
    const QString s = QStringLiteral("进销存管理系统");
    // Outside language mode 3 the text comes back unchanged. In mode 3 simplified characters
    // become traditional ones, and ASCII passes through as it is.
    EXPECT_EQ(ConvertText(s), s);
    SetLanguageMode(3);
    EXPECT_EQ(ConvertText(s), QStringLiteral("進銷存管理系統"));
    EXPECT_EQ(ConvertText(QStringLiteral("ABC 123")), QStringLiteral("ABC 123"));
    SetLanguageMode(0);
}

TEST(KZUtils, LocalizeFormChangesOnlyMarkedColoursInModeZero) {
    QDialog form;
    form.setWindowTitle(QStringLiteral("商品资料"));
    auto* marked = new QLabel(QStringLiteral("编号"), &form);
    QPalette p = marked->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0x80, 0));
    marked->setPalette(p);
    auto* plain = new QLabel(QStringLiteral("名称"), &form);
    auto* check = new QCheckBox(QStringLiteral("停用"), &form);
    // The rule is a lambda without captures, so its counter is a static local.
    static int custom = 0;
    RegisterLocalizeRule([](QObject* o) {
        if (o->objectName() != QStringLiteral("special"))
            return false;
        ++custom;
        return true;
    });
    auto* special = new QLabel(QStringLiteral("特别"), &form);
    special->setObjectName(QStringLiteral("special"));
    SetConfiguredColors(Qt::blue, Qt::gray);
    LocalizeForm(&form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("商品资料"));
    // Only a label whose text colour is exactly (0, 0x80, 0) is recoloured to the configured blue;
    // the plain label keeps its colour.
    EXPECT_EQ(marked->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_NE(plain->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(check->text(), QStringLiteral("停用"));
    // The custom rule returns true only for the object named special, and it ran exactly once.
    EXPECT_EQ(custom, 1);
    SetLanguageMode(3);
    LocalizeForm(&form);
    // In mode 3 the window title is converted, while the check box caption stays the same.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("商品資料"));
    EXPECT_EQ(check->text(), QStringLiteral("停用"));
    SetLanguageMode(0);
}

TEST(KZUtils, ReplaceAllTextAndTranslateDBError) {
    // Matching ignores case, so ABC replaces both Abc and abc.
    EXPECT_EQ(ReplaceAllText(QStringLiteral("Abc abc"), QStringLiteral("ABC"), QStringLiteral("x")),
              QStringLiteral("x x"));
    // An empty find text leaves the input unchanged.
    EXPECT_EQ(ReplaceAllText(QStringLiteral("Abc"), QString(), QStringLiteral("x")),
              QStringLiteral("Abc"));
    // A replacement holding the find text would never end: nothing is replaced.
    EXPECT_EQ(ReplaceAllText(QStringLiteral("ab"), QStringLiteral("a"), QStringLiteral("A")),
              QStringLiteral("ab"));
    // Each known message fragment is replaced in place and the rest of the text is kept, for
    // example "in field Id" becomes "in 字段 Id". A message that matches nothing, such as "disk
    // full", comes back unchanged.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Field 'Name' must have a value", "字段 'Name' 值不能为空"},
        {"Field x: duplicate key", "主键字段不得重复!"},
        {"'a' is not a valid float", "'a' is 您输入的数字不合法"},
        {"Key violation in field Id", "主键字段不得重复 in 字段 Id"},
        {"'x' is not a valid date and time", "'x' 您输入的日期不合法"},
        {"Dataset not in edit or insert mode", "非编辑状态不能编辑"},
        {"disk full", "disk full"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateDBError(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(KZUtils, IsInCommaListMatchesWholeEntries) {
    // Matching ignores case but compares whole entries without trimming, so " BStock" with its
    // leading space does not match, nor does the prefix BStoc; an empty list matches nothing.
    EXPECT_TRUE(IsInCommaList(QStringLiteral("BMaterial,BStock"), QStringLiteral("bstock")));
    EXPECT_FALSE(IsInCommaList(QStringLiteral("BMaterial, BStock"), QStringLiteral("BStock")));
    EXPECT_FALSE(IsInCommaList(QStringLiteral("BMaterial,BStock"), QStringLiteral("BStoc")));
    EXPECT_FALSE(IsInCommaList(QString(), QStringLiteral("x")));
}

TEST(KZUtils, CopyFileToFoldersFilesAndErrors) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("a.bin"));
    const QByteArray bytes(8192, 'x');  // exactly one buffer: one more read finds nothing
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Bmp")));
    // A folder path with or without a trailing slash gets the file under the source's own name.
    for (const QString& to :
         {dir.filePath(QStringLiteral("Bmp")), dir.filePath(QStringLiteral("Bmp/"))}) {
        QFile::remove(dir.filePath(QStringLiteral("Bmp/a.bin")));
        CopyFileTo(src, to);
        QFile f(dir.filePath(QStringLiteral("Bmp/a.bin")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
    }
    const QString empty = dir.filePath(QStringLiteral("e.bin"));
    QFile(empty).open(QIODevice::WriteOnly);
    CopyFileTo(empty, src);  // a file name is replaced
    EXPECT_EQ(QFileInfo(src).size(), 0);
    // A missing source or a missing destination folder throws std::runtime_error.
    EXPECT_THROW(CopyFileTo(dir.filePath(QStringLiteral("none")), src), std::runtime_error);
    EXPECT_THROW(CopyFileTo(src, dir.filePath(QStringLiteral("no/such/x"))), std::runtime_error);

    EXPECT_TRUE(FileHasAttr(dir.filePath(QStringLiteral("Bmp")), faDirectory));
    EXPECT_FALSE(FileHasAttr(src, faDirectory));
    EXPECT_FALSE(FileHasAttr(dir.filePath(QStringLiteral("none")), faDirectory));
    // A missing path fails the faDirectory check but passes with an attribute mask of 0.
    EXPECT_TRUE(FileHasAttr(dir.filePath(QStringLiteral("none")), 0));
}
