// The .xlsx writer read back by our reader, from the package's own XML and by LibreOffice: every
// kind of cell, every part of a style, merged ranges, widths, heights and the sheet's bounds.
#include "platform/office/XlsxReader.h"
#include "platform/office/XlsxWriter.h"
#include "support/ReadBack.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QMultiMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <functional>
#include <limits>

namespace {
// Builds a QString from a UTF-16 literal, so the Chinese, emoji and control-character samples keep
// their exact code units.
QString S(const char16_t* s) {
    return QString::fromUtf16(s);
}

using office::XlsxCell;
using office::XlsxWriter;

// One cell of the sample sheet: how it is written, what our reader and LibreOffice give back.
struct Case {
    const char* what;
    // Writes the case's value at the row it is given, always in column 0, with the given style
    // index; -1 means no style.
    std::function<void(XlsxWriter&, int row, int style)> write;
    const char16_t* numberFormat;  // the cell's style; nullptr: none
    // The kind our reader must report for the cell.
    XlsxCell::Kind kind;
    QString text;  // our reader's text
    // For Number and Boolean the reader's value must match exactly, for Date within 1e-9 of a day;
    // the other kinds leave it unchecked.
    double number;
    QString shown;  // LibreOffice's text; null: not compared
};

// 40000 characters, more than the 32767 a cell holds, so both our reader and LibreOffice must give
// back only the first 32767.
const QString kLong = QString(40000, u'长');

// A case's place in the list decides its row: the caption takes row 0 and case i goes to row i +
// 1, in both tests that read the sample sheet.
QList<Case> cases() {
    // Both helpers return writers that put the value in column 0 of whatever row the caller
    // passes.
    const auto text = [](const QString& t) {
        return [t](XlsxWriter& w, int r, int st) { w.writeText(r, 0, t, st); };
    };
    const auto number = [](double v) {
        return [v](XlsxWriter& w, int r, int st) { w.writeNumber(r, 0, v, st); };
    };
    // Carriage return, line feed, tab and a 0x01 character; our reader returns all of them
    // unchanged.
    const QString controls = S(u"第一行\r\n第二行\t\x01");
    // Serials count 1900-01-01 as 1 and include a 29 February 1900, so 1900-03-01 is 61; a day
    // before 1900-01-01 comes back as text, and NaN or an invalid date as an empty cell.
    return {
        {"plain text", text(S(u"铅笔")), nullptr, XlsxCell::Text, S(u"铅笔"), 0, S(u"铅笔")},
        {"a formula's text stays text", text(S(u"=SUM(A1:A2)")), u"@", XlsxCell::Text,
         S(u"=SUM(A1:A2)"), 0, S(u"=SUM(A1:A2)")},
        {"markup characters", text(S(u"<a&b>\"'")), nullptr, XlsxCell::Text, S(u"<a&b>\"'"), 0,
         S(u"<a&b>\"'")},
        {"spaces at both ends", text(S(u"  两头 ")), nullptr, XlsxCell::Text, S(u"  两头 "), 0,
         S(u"  两头 ")},
        // LibreOffice's line break is a line feed alone.
        {"control characters", text(controls), nullptr, XlsxCell::Text, controls, 0,
         S(u"第一行\n第二行\t\x01")},
        {"an escape look-alike", text(S(u"a_x0041_b_x")), nullptr, XlsxCell::Text,
         S(u"a_x0041_b_x"), 0, S(u"a_x0041_b_x")},
        {"a character beyond 16 bits", text(S(u"😀商品")), nullptr, XlsxCell::Text, S(u"😀商品"), 0,
         S(u"😀商品")},
        {"text longer than a cell holds", text(kLong), nullptr, XlsxCell::Text, kLong.left(32767),
         0, kLong.left(32767)},
        {"two decimals", number(25.5), u"0.00", XlsxCell::Number, S(u"25.5"), 25.5, S(u"25.50")},
        {"a fraction kept exactly", number(0.1 + 0.2), nullptr, XlsxCell::Number,
         QString::number(0.1 + 0.2, 'g', 17), 0.1 + 0.2, S(u"0.3")},
        {"thousands", number(-1234567.125), u"#,##0.00", XlsxCell::Number, S(u"-1234567.125"),
         -1234567.125, S(u"-1,234,567.13")},
        {"a large number", number(1e20), nullptr, XlsxCell::Number, S(u"1e+20"), 1e20,
         S(u"1E+020")},
        {"not a number", number(std::nan("")), nullptr, XlsxCell::Empty, QString(), 0, S(u"")},
        {"true", [](XlsxWriter& w, int r, int st) { w.writeBool(r, 0, true, st); }, nullptr,
         XlsxCell::Boolean, S(u"1"), 1, S(u"TRUE")},
        {"false", [](XlsxWriter& w, int r, int st) { w.writeBool(r, 0, false, st); }, nullptr,
         XlsxCell::Boolean, S(u"0"), 0, S(u"FALSE")},
        {"a date", [](XlsxWriter& w, int r, int st) { w.writeDate(r, 0, QDate(2026, 12, 13), st); },
         nullptr, XlsxCell::Date, S(u"2026-12-13"), 46369, S(u"2026-12-13")},
        {"the first of March 1900 after the leap day Excel counts",
         [](XlsxWriter& w, int r, int st) { w.writeDate(r, 0, QDate(1900, 3, 1), st); }, nullptr,
         XlsxCell::Date, S(u"1900-03-01"), 61, S(u"1900-03-01")},
        {"a date in its own format",
         [](XlsxWriter& w, int r, int st) { w.writeDate(r, 0, QDate(2026, 12, 13), st); },
         u"yyyy\"年\"m\"月\"d\"日\"", XlsxCell::Date, S(u"2026-12-13"), 46369,
         S(u"2026年12月13日")},
        {"a date and time",
         [](XlsxWriter& w, int r, int st) {
             // 10:05:07 is 36000 + 300 + 7 = 36307 seconds, so the expected serial is 46369 +
             // 36307/86400, about 46369.42.
             w.writeDateTime(r, 0, QDateTime(QDate(2026, 12, 13), QTime(10, 5, 7)), st);
         },
         nullptr, XlsxCell::Date, S(u"2026-12-13 10:05:07"), 46369 + 36307.0 / 86400,
         S(u"2026-12-13 10:05:07")},
        // Excel counts no day before 1900-01-01: such a day stays readable as text.
        {"a day before Excel's first",
         [](XlsxWriter& w, int r, int st) { w.writeDate(r, 0, QDate(1899, 12, 30), st); }, nullptr,
         XlsxCell::Text, S(u"1899-12-30"), 0, S(u"1899-12-30")},
        {"a time on a day before Excel's first",
         [](XlsxWriter& w, int r, int st) {
             w.writeDateTime(r, 0, QDateTime(QDate(1899, 12, 31), QTime(8, 0)), st);
         },
         nullptr, XlsxCell::Text, S(u"1899-12-31 08:00:00"), 0, S(u"1899-12-31 08:00:00")},
        {"an invalid date", [](XlsxWriter& w, int r, int st) { w.writeDate(r, 0, QDate(), st); },
         nullptr, XlsxCell::Empty, QString(), 0, S(u"")},
    };
}

// The sample sheet: a caption row, then one case a row.
QString writeCases(const QString& path) {
    XlsxWriter w;
    // The sheet name holds markup characters and brackets; it must come back as 样<表>&_1_, with
    // each bracket turned into an underscore.
    if (!w.open(path, S(u"样<表>&[1]")))
        return {};
    w.writeText(0, 0, S(u"值"));
    const QList<Case> all = cases();
    for (int i = 0; i < all.size(); ++i) {
        // -1 leaves the cell unstyled; only cases with a number format get a style from addStyle.
        int style = -1;
        if (all[i].numberFormat) {
            office::XlsxCellStyle st;
            st.numberFormat = QString::fromUtf16(all[i].numberFormat);
            style = w.addStyle(st);
        }
        all[i].write(w, i + 1, style);
    }
    // An empty result means open or close failed, which every caller asserts against.
    return w.close() ? path : QString();
}

// Each row's attributes in the sheet's XML: its number -> (height, the cells' addresses).
QMap<int, QPair<QString, QStringList>> rowsOf(const QString& path) {
    // Keyed by the 1-based r attribute of each row element; a row without an ht attribute gets an
    // empty height.
    QMap<int, QPair<QString, QStringList>> rows;
    QXmlStreamReader x(readback::zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    int row = 0;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"row") {
            row = x.attributes().value(QStringLiteral("r")).toInt();
            // rows[row] creates the entry, so a row that has a height but no cells still appears
            // as a key.
            rows[row].first = x.attributes().value(QStringLiteral("ht")).toString();
        } else if (x.name() == u"c") {
            rows[row].second << x.attributes().value(QStringLiteral("r")).toString();
        }
    }
    return rows;
}

// A failed open is recorded as a test failure, but the sheet is still returned so the test can go
// on and report what it finds.
office::XlsxSheet readBack(const QString& path) {
    office::XlsxReader r;
    EXPECT_TRUE(r.open(path)) << r.error().toStdString();
    return r.sheet(0);
}

TEST(XlsxWriter, EveryKindOfCellReadsBackAsWritten) {
    QTemporaryDir dir;
    const QString path = writeCases(dir.filePath(QStringLiteral("cases.xlsx")));
    ASSERT_FALSE(path.isEmpty());
    office::XlsxReader reader;
    ASSERT_TRUE(reader.open(path)) << reader.error().toStdString();
    EXPECT_EQ(reader.sheetNames(), QStringList{S(u"样<表>&_1_")});
    const office::XlsxSheet sheet = reader.sheet(0);
    EXPECT_EQ(sheet.cell(0, 0).text, S(u"值"));
    const QList<Case> all = cases();
    for (int i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        // Case i was written at row i + 1, below the caption.
        const XlsxCell cell = sheet.cell(i + 1, 0);
        EXPECT_EQ(cell.kind, c.kind) << c.what;
        EXPECT_EQ(cell.text, c.text) << c.what;
        if (c.kind == XlsxCell::Number || c.kind == XlsxCell::Boolean) {
            EXPECT_EQ(cell.number, c.number) << c.what;
        } else if (c.kind == XlsxCell::Date) {
            // Dates are compared with a tolerance because the time part is a fraction of a day,
            // such as 36307/86400.
            EXPECT_NEAR(cell.number, c.number, 1e-9) << c.what;
        }
    }
    // Rows 0 to all.size() were written, but the last case, an invalid date, leaves its row empty.
    // The last row holding a cell is therefore all.size() - 1, and the count comes to all.size().
    EXPECT_EQ(sheet.rowCount, all.size());  // nothing after the cases
    EXPECT_EQ(sheet.columnCount, 1);
}

TEST(XlsxWriter, LibreOfficeReadsTheSameValues) {
    // Skips rather than fails when soffice cannot be found on the search path.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    const QString path = writeCases(dir.filePath(QStringLiteral("cases.xlsx")));
    ASSERT_FALSE(path.isEmpty());
    // Each row as LibreOffice shows it, with one string per cell.
    const QList<QStringList> rows = readback::libreOfficeRows(path);
    const QList<Case> all = cases();
    ASSERT_GE(rows.size(), all.size()) << "LibreOffice could not read the workbook";
    EXPECT_EQ(rows[0].value(0), S(u"值"));
    for (int i = 0; i < all.size(); ++i) {
        if (!all[i].shown.isNull()) {
            // value() gives an empty string for a missing row or cell, so a short read fails case
            // by case instead of indexing out of range.
            EXPECT_EQ(rows.value(i + 1).value(0), all[i].shown) << all[i].what;
        }
    }
}

// Number format, bold, font size, colour, fill, centred, bottom and frame, each as the file's
// styles give them; the same style is one style; blank cells keep theirs.
TEST(XlsxWriter, StylesMergedRangesWidthsAndHeightsAreInThePackage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("look.xlsx"));
    XlsxWriter w;
    ASSERT_TRUE(w.open(path, S(u"样式")));
    office::XlsxCellStyle full;
    full.numberFormat = S(u"0.00");
    full.bold = full.centred = full.bottom = full.border = true;
    full.fontSize = 18;
    full.fontColor = QColor(0, 0, 255);
    full.fill = QColor(255, 255, 0);
    // addStyle returns the same index for an equal style, so adding full a second time must not
    // create a new style.
    const int fullStyle = w.addStyle(full);
    const int plainStyle = w.addStyle(office::XlsxCellStyle{});
    EXPECT_NE(fullStyle, plainStyle);
    EXPECT_EQ(w.addStyle(full), fullStyle);
    w.setRowHeight(0, 30);
    // Spans columns 0 to 3 of row 0, which is the range A1:D1.
    w.writeMerged(0, 0, 3, S(u"标题"), fullStyle);
    w.writeNumber(1, 0, 1.5, fullStyle);
    w.writeNumber(1, 1, 2.5, plainStyle);
    // A styled blank is written so that its frame shows; an unstyled blank is left out, which D2's
    // absence checks.
    w.writeBlank(1, 2, fullStyle);
    w.writeBlank(1, 3, -1);    // no style: nothing to show
    w.setRowHeight(3, 12.75);  // a row with a height and no cells
    w.writeText(4, 0, S(u"尾"));
    w.setColumnWidth(1, 20);
    // 300 is above the 255-character limit and is stored as 255.
    w.setColumnWidth(2, 300);
    ASSERT_TRUE(w.close()) << w.error().toStdString();

    const readback::XlsxLooks looks(path);
    const readback::XlsxLook a2 = looks.at(S(u"A2"));
    EXPECT_EQ(a2.numberFormat, S(u"0.00"));
    EXPECT_TRUE(a2.bold);
    EXPECT_EQ(a2.fontSize, 18);
    // Colours are stored as opaque ARGB hex: blue, 0,0,255, is FF0000FF.
    EXPECT_EQ(a2.fontColor, S(u"FF0000FF"));
    EXPECT_EQ(a2.fill, S(u"FFFFFF00"));
    EXPECT_EQ(a2.align, S(u"center"));
    EXPECT_EQ(a2.vertical, S(u"bottom"));
    EXPECT_TRUE(a2.border);
    const readback::XlsxLook b2 = looks.at(S(u"B2"));
    EXPECT_EQ(b2.numberFormat, S(u"General"));
    EXPECT_FALSE(b2.bold);
    // An unstyled cell keeps the default font size of 11.
    EXPECT_EQ(b2.fontSize, 11);
    EXPECT_TRUE(b2.fontColor.isEmpty());
    EXPECT_TRUE(b2.fill.isEmpty());
    EXPECT_TRUE(b2.align.isEmpty());
    EXPECT_FALSE(b2.border);
    EXPECT_TRUE(looks.has(S(u"C2")));
    EXPECT_TRUE(looks.at(S(u"C2")).border);
    EXPECT_FALSE(looks.has(S(u"D2")));
    // The merged title: its text in the first cell, the others framed blanks.
    EXPECT_EQ(looks.merged, QStringList{S(u"A1:D1")});
    EXPECT_TRUE(looks.at(S(u"D1")).border);
    // Widths as Excel keeps them (whole pixels), at most 255 characters.
    EXPECT_EQ(looks.widths.value(1), 20.7109375);
    EXPECT_EQ(looks.widths.value(2), 255.7109375);

    const office::XlsxSheet sheet = readBack(path);
    EXPECT_EQ(sheet.cell(0, 0).text, S(u"标题"));
    EXPECT_EQ(sheet.cell(0, 1).kind, XlsxCell::Empty);
    EXPECT_EQ(sheet.cell(1, 0).number, 1.5);
    EXPECT_EQ(sheet.cell(4, 0).text, S(u"尾"));
    EXPECT_EQ(sheet.columnWidths.value(1), 20.7109375);

    const auto rows = rowsOf(path);
    // Keys are 1-based: 1 is the title, 2 the numbers and blanks, 4 the row with only a height, 5
    // the final text. The third row has neither cells nor a height and is left out.
    EXPECT_EQ(rows.keys(), (QList<int>{1, 2, 4, 5}));
    EXPECT_EQ(rows.value(1).first, S(u"30"));
    // Row 2 was given no height, so it carries no ht attribute.
    EXPECT_EQ(rows.value(2).first, QString());
    EXPECT_EQ(rows.value(4).first, S(u"12.75"));
    EXPECT_TRUE(rows.value(4).second.isEmpty());
}

// Rows go in ascending order: a cell of a row already written is left out, cells of the current
// row may come in any order (the last of one address holds), and the sheet's bounds hold.
TEST(XlsxWriter, RowsInOrderCellsInAnyOrderWithinTheSheetsBounds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.xlsx"));
    XlsxWriter w;
    ASSERT_TRUE(w.open(path, QString()));
    // Row 0's cells arrive in the order C, A, C, B. The second write to C replaces the text with
    // the number 3, yet the XML still lists A1, B1, C1.
    w.writeText(0, 2, S(u"c"));
    w.writeText(0, 0, S(u"a"));
    w.writeNumber(0, 2, 3);
    w.writeText(0, 1, S(u"b"));
    w.writeText(2, 0, S(u"下一行"));
    // Row 1 comes after row 2 has been started, so this cell is dropped.
    w.writeText(1, 0, S(u"晚了"));
    // Cells outside rows 0 to kMaxRows - 1 or columns 0 to kMaxColumns - 1 are dropped.
    w.writeText(2, -1, S(u"左外"));
    w.writeText(2, XlsxWriter::kMaxColumns, S(u"右外"));
    w.writeText(-1, 0, S(u"上外"));
    // The last cell in bounds, which the XML addresses as XFD1048576, is kept.
    w.writeText(XlsxWriter::kMaxRows - 1, XlsxWriter::kMaxColumns - 1, S(u"最后一格"));
    w.writeText(XlsxWriter::kMaxRows, 0, S(u"下外"));
    ASSERT_TRUE(w.close()) << w.error().toStdString();

    const office::XlsxSheet sheet = readBack(path);
    // An empty sheet name becomes Sheet1.
    EXPECT_EQ(sheet.name, S(u"Sheet1"));
    EXPECT_EQ(sheet.cell(0, 0).text, S(u"a"));
    EXPECT_EQ(sheet.cell(0, 1).text, S(u"b"));
    EXPECT_EQ(sheet.cell(0, 2).kind, XlsxCell::Number);
    EXPECT_EQ(sheet.cell(0, 2).number, 3);
    EXPECT_EQ(sheet.cell(2, 0).text, S(u"下一行"));
    EXPECT_EQ(sheet.cell(XlsxWriter::kMaxRows - 1, XlsxWriter::kMaxColumns - 1).text,
              S(u"最后一格"));
    // Five cells remain: a, b, the number 3, the text in row 2 and the last cell.
    EXPECT_EQ(sheet.cells.size(), 5);
    const auto rows = rowsOf(path);
    EXPECT_EQ(rows.value(1).second, (QStringList{S(u"A1"), S(u"B1"), S(u"C1")}));
    EXPECT_EQ(rows.value(XlsxWriter::kMaxRows).second, QStringList{S(u"XFD1048576")});
}

// Many rows: the rows leave memory in pieces and the sheet is put together from them.
TEST(XlsxWriter, ALargeSheetReadsBackWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xlsx"));
    // Enough rows that the writer moves rows out of memory in pieces before close puts the sheet
    // together.
    constexpr int kRows = 40000;
    XlsxWriter w;
    ASSERT_TRUE(w.open(path, S(u"大表")));
    for (int r = 0; r < kRows; ++r) {
        w.writeText(r, 0, S(u"单号%1").arg(r));
        w.writeNumber(r, 1, r * 0.25);
        // The dates cycle through one year, so row 12345 holds 2026-01-01 plus 12345 % 365 = 300
        // days.
        w.writeDate(r, 2, QDate(2026, 1, 1).addDays(r % 365));
    }
    ASSERT_TRUE(w.close()) << w.error().toStdString();
    // When JXC_SHOTS is set, a copy of the workbook is kept in that folder.
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        QFile::copy(path, qEnvironmentVariable("JXC_SHOTS") + S(u"/large.xlsx"));
    const office::XlsxSheet sheet = readBack(path);
    ASSERT_EQ(sheet.rowCount, kRows);
    EXPECT_EQ(sheet.cells.size(), 3 * kRows);
    for (int r : {0, 1, 12345, kRows - 1}) {
        EXPECT_EQ(sheet.cell(r, 0).text, S(u"单号%1").arg(r));
        EXPECT_EQ(sheet.cell(r, 1).number, r * 0.25);
        // The reader gives each date cell's text as an ISO date.
        EXPECT_EQ(sheet.cell(r, 2).text, QDate(2026, 1, 1).addDays(r % 365).toString(Qt::ISODate));
    }
}

TEST(XlsxWriter, AFileThatCannotBeWrittenSaysSoAndAnUnclosedOneIsNotWritten) {
    QTemporaryDir dir;
    XlsxWriter w;
    // The folder none does not exist, so open fails and leaves an error message.
    EXPECT_FALSE(w.open(dir.filePath(QStringLiteral("none/x.xlsx")), S(u"表")));
    EXPECT_FALSE(w.error().isEmpty());
    EXPECT_FALSE(w.open(dir.path(), S(u"表")));  // a folder
    // No open has succeeded, so close reports false.
    EXPECT_FALSE(w.close());

    const QString path = dir.filePath(QStringLiteral("dropped.xlsx"));
    {
        // The writer is destroyed without close, so the file must never appear.
        XlsxWriter dropped;
        ASSERT_TRUE(dropped.open(path, S(u"表")));
        dropped.writeText(0, 0, S(u"不要"));
    }
    EXPECT_FALSE(QFile::exists(path));

    // A folder that is gone by the end: the writer says so.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("gone")));
    const QString late = dir.filePath(QStringLiteral("gone/x.xlsx"));
    ASSERT_TRUE(w.open(late, S(u"表")));
    w.writeText(0, 0, S(u"值"));
    // The folder vanishes between open and close, so close must fail, name the path in its error
    // and leave no file.
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively());
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.error().contains(late)) << w.error().toStdString();
    EXPECT_FALSE(QFile::exists(late));
}

// The package carries its document properties as spreadsheet programs write them: when it was
// made, and the sheet it holds, each part listed and related.
TEST(XlsxWriter, ThePackageCarriesItsDocumentProperties) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("props.xlsx"));
    // A second of slack below the window, so that a stored time cut to whole seconds still lies
    // inside it.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1000);
    ASSERT_EQ(writeCases(path), path);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    // Each element's text by its local name.
    const auto texts = [&path](const char* part) {
        // Each run of characters is filed under the name of the element opened last.
        QMultiMap<QString, QString> out;
        QXmlStreamReader x(readback::zipEntry(path, QString::fromLatin1(part)));
        QString element;
        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::StartElement)
                element = x.name().toString();
            else if (token == QXmlStreamReader::Characters)
                out.insert(element, x.text().toString());
        }
        EXPECT_FALSE(x.hasError()) << part << ": " << x.errorString().toStdString();
        return out;
    };
    const auto core = texts("docProps/core.xml");
    for (const char* when : {"created", "modified"}) {
        const QDateTime t =
            QDateTime::fromString(core.value(QString::fromLatin1(when)), Qt::ISODate);
        EXPECT_TRUE(t.isValid() && t >= before && t <= after) << when;
    }
    const auto app = texts("docProps/app.xml");
    // QMultiMap::value gives the most recently inserted value for a key, so this is the second
    // lpstr, the sheet's name, which follows Worksheets.
    EXPECT_EQ(app.value(QStringLiteral("lpstr")), S(u"样<表>&_1_"));
    EXPECT_EQ(app.values(QStringLiteral("lpstr")).size(), 2);  // "Worksheets" and the sheet
    // Each property part must be declared in the content types and related from the package's root
    // relationships.
    const QByteArray types = readback::zipEntry(path, QStringLiteral("[Content_Types].xml"));
    EXPECT_TRUE(types.contains("PartName=\"/docProps/core.xml\""));
    EXPECT_TRUE(types.contains("PartName=\"/docProps/app.xml\""));
    const QByteArray rels = readback::zipEntry(path, QStringLiteral("_rels/.rels"));
    EXPECT_TRUE(rels.contains("Target=\"docProps/core.xml\""));
    EXPECT_TRUE(rels.contains("Target=\"docProps/app.xml\""));
}

}  // namespace
