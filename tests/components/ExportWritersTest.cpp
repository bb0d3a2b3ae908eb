// The export writers on values other programs must read as they are: line breaks in texts,
// yes/no columns left empty, spaces, dates and times, and numbers of any size.
#include "components/data/ExportFormats.h"
#include "components/data/GridCells.h"
#include "platform/data/DataSet.h"
#include "platform/office/DbfFile.h"
#include "platform/office/TextTables.h"
#include "platform/text/Gbk.h"
#include "support/ReadBack.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
QString S(const char16_t* s) {
    return QString::fromUtf16(s);
}
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows of a name and a yes/no: one yes, one no, one left empty.
void Goods(data::DataSet& ds) {
    ds.setFields({data::Field(QStringLiteral("Name"), S(u"名称")),
                  data::Field(QStringLiteral("Stop"), S(u"停用"), QMetaType::Bool)});
    ds.open();
    const QList<QPair<QString, QVariant>> rows = {
        {S(u"苹果\n红富士"), true}, {S(u"香蕉\r\n进口"), false}, {S(u"梨"), QVariant()}};
    for (const auto& [name, stop] : rows) {
        ds.append();
        ds.setValue(0, name);
        if (stop.isValid())
            ds.setValue(1, stop);
        ds.post();
    }
}

// The bytes a format writes of those rows; empty when it writes none.
QByteArray Written(const data::ExportFormat& format, const char* file) {
    data::DataSet ds;
    Goods(ds);
    QTemporaryDir dir;
    const data::ExportResult r = format.write(GridCells(&ds), dir.filePath(QLatin1String(file)));
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    return ReadAll(r.file);
}
}  // namespace

TEST(ExportWriters, TextKeepsLineBreaksInsideQuotedValues) {
    const QByteArray bytes = Written(data::TextFormat(), "g.txt");
    EXPECT_TRUE(bytes.contains(text::toGbk(S(u"\"苹果\n红富士\""))));
    EXPECT_TRUE(bytes.contains(text::toGbk(S(u"\"香蕉\r\n进口\""))));
}

TEST(ExportWriters, WordLeavesAnEmptyYesNoBlank) {
    const QByteArray rtf = Written(data::RtfFormat(), "g.rtf");
    EXPECT_EQ(rtf.count(office::RtfDocument::escaped(S(u"是"))), 1);
    EXPECT_EQ(rtf.count(office::RtfDocument::escaped(S(u"否"))), 1);
    const QByteArray blank = " {" + office::RtfDocument::escaped(S(u"梨")) + "}\\cell {}\\cell";
    EXPECT_TRUE(rtf.contains(blank));
}

// A value with a line break stays in its row when a spreadsheet program opens the page, by
// either of LibreOffice's readers, and keeps the break; spaces are written as spaces (the cell's
// style keeps them on a page), not as no-break spaces a reader takes for other characters.
TEST(ExportWriters, HtmlCellsKeepTheirRowsLineBreaksAndSpaces) {
    const QStringList values = {S(u"  A01"), S(u"第一行\n第二行"), S(u"甲  乙 "), S(u"<a&b>"),
                                S(u"三\r\n行\r文")};
    data::DataSet ds;
    ds.setFields({data::Field(QStringLiteral("Name"), S(u"名称"))});
    ds.open();
    for (const QString& v : values) {
        ds.append();
        ds.setValue(0, v);
        ds.post();
    }
    QTemporaryDir dir;
    const data::ExportResult r =
        data::HtmlFormat().write(GridCells(&ds), dir.filePath(QStringLiteral("g.html")));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const QString page = QString::fromUtf8(ReadAll(r.file));
    EXPECT_TRUE(page.contains(S(u">  A01</td>"))) << page.toStdString();
    EXPECT_TRUE(page.contains(S(u">甲  乙 </td>"))) << page.toStdString();
    EXPECT_FALSE(page.contains(S(u"&nbsp;")));
    EXPECT_FALSE(page.contains(S(u"<br")));
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    for (const QString& filter : {QString(), QStringLiteral("calc_HTML_WebQuery")}) {
        const QList<QStringList> rows = readback::libreOfficeRows(r.file, filter);
        ASSERT_EQ(rows.size(), values.size() + 1) << filter.toStdString();
        EXPECT_EQ(rows[2].value(0), S(u"第一行\n第二行")) << filter.toStdString();
        EXPECT_EQ(rows[4].value(0), S(u"<a&b>")) << filter.toStdString();
        EXPECT_EQ(rows[5].value(0), S(u"三\n行\n文")) << filter.toStdString();
        EXPECT_FALSE(rows[1].value(0).contains(QChar(0xA0))) << filter.toStdString();
    }
}

// Dates and times held as such are written as the grid shows them, not in ISO's form.
TEST(ExportWriters, TextAndHtmlWriteDatesAndTimesAsTheGridShowsThem) {
    data::DataSet ds;
    ds.setFields({data::Field(QStringLiteral("Made"), S(u"制单时间"), QMetaType::QDateTime),
                  data::Field(QStringLiteral("Day"), S(u"日期"), QMetaType::QDate)});
    ds.open();
    ds.append();
    ds.setValue(0, QDateTime(QDate(2026, 3, 5), QTime(9, 30, 6)));
    ds.setValue(1, QDate(2026, 3, 6));
    ds.post();
    const GridCells cells(&ds);
    EXPECT_EQ(cells.shownText(0, 0), S(u"2026-03-05 09:30:06"));
    EXPECT_EQ(cells.shownText(0, 1), S(u"2026-03-06"));
    QTemporaryDir dir;
    const data::ExportResult text =
        data::TextFormat().write(cells, dir.filePath(QStringLiteral("g.txt")));
    ASSERT_TRUE(text.ok()) << text.message.toStdString();
    EXPECT_EQ(readback::gb18030FileText(text.file),
              S(u"\"制单时间\"\t\"日期\"\r\n\"2026-03-05 09:30:06\"\t\"2026-03-06\"\r\n"));
    const QString html = data::HtmlFormat().lines(cells).join(u'\n');
    EXPECT_TRUE(html.contains(S(u">2026-03-05 09:30:06</td>"))) << html.toStdString();
    // A date never wraps at its hyphen in a narrow column.
    for (const QString& line : data::HtmlFormat().lines(cells)) {
        if (line.contains(S(u">2026-03-06</td>"))) {
            EXPECT_TRUE(line.contains(S(u"white-space:pre;"))) << line.toStdString();
        }
    }
}

// A column holding a number no dBase number field holds is refused by its caption and the value
// as the grid shows it, before a file is asked for; what fits comes back whole.
TEST(ExportWriters, DbaseRefusesNumbersItCannotHoldNamingTheColumn) {
    const struct {
        double value;
        const char16_t* refusal;  // nullptr: written
    } cases[] = {
        {1e15, nullptr},
        {-1.5e-7, nullptr},
        {1e20, u"“金额”列的数值100000000000000000000超出"},
        {-1.2345678901234567e19, u"“金额”列的数值-12345678901234567168超出"},
        {1e-20, u"“金额”列的数值1e-20超出"},
    };
    for (const auto& c : cases) {
        data::DataSet ds;
        ds.setFields({data::Field(QStringLiteral("Amount"), S(u"金额"), QMetaType::Double)});
        ds.open();
        ds.append();
        ds.setValue(0, c.value);
        ds.post();
        const GridCells cells(&ds);
        const data::DbfFormat dbf;
        QTemporaryDir dir;
        const data::ExportResult r = dbf.write(cells, dir.filePath(QStringLiteral("g.dbf")));
        if (c.refusal) {
            EXPECT_TRUE(dbf.refusal(cells).startsWith(QString::fromUtf16(c.refusal)))
                << dbf.refusal(cells).toStdString();
            EXPECT_EQ(r.outcome, data::ExportResult::Refused) << c.value;
            EXPECT_TRUE(QDir(dir.path()).isEmpty()) << c.value;
            continue;
        }
        EXPECT_TRUE(dbf.refusal(cells).isEmpty()) << c.value;
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        office::DbfTable back;
        ASSERT_TRUE(office::readDbf(r.file, &back));
        EXPECT_EQ(back.rows.value(0).value(0), QVariant(c.value)) << c.value;
    }
}
