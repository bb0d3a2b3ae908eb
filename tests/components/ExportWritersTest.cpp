// The export writers on values other programs must read as they are: line breaks in texts and
// yes/no columns left empty.
#include "components/data/ExportFormats.h"
#include "components/data/GridCells.h"
#include "platform/data/DataSet.h"
#include "platform/office/TextTables.h"
#include "platform/text/Gbk.h"

#include <gtest/gtest.h>
#include <QFile>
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
