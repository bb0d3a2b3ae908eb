/*
 * Tests for the report template format, the renderer, page images and the preview dialog.
 * BillTemplate builds a five-band bill whose texts use bracketed expressions over three datasets,
 * which BillData supplies as data sources. A Report is built from a template, its sources and the
 * report function library. It is written to PDF and read back through pdftotext, and blanks are
 * squeezed out where spacing would vary. Other tests check the template's JSON load and save
 * rules, page images, and the preview's zoom and PDF export.
 */
#include "PrintSupport.h"
#include "platform/print/ReportRenderer.h"
#include "platform/text/NumberFormat.h"
#include "platform/windows/DialogRunner.h"
#include "platform/windows/PreviewDialog.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace print;

namespace {

// A text item 6 mm high. Vertical centring is always added to the given horizontal alignment.
ReportItem Text(double x, double y, double w, const QString& text,
                Qt::Alignment align = Qt::AlignLeft) {
    ReportItem it;
    it.rect = QRectF(x, y, w, 6);
    it.text = text;
    it.align = align | Qt::AlignVCenter;
    return it;
}

// A columns item framed on all four sides, printing numbers as 0.00. With no fields chosen, every
// column of the dataset is printed, as BillToPdfReadsBack shows.
ReportItem Columns(double w, double h) {
    ReportItem it;
    it.kind = ItemKind::Columns;
    it.rect = QRectF(0, 0, w, h);
    it.frame = QStringLiteral("ltrb");
    it.format = QStringLiteral("0.00");
    return it;
}

// A bill: company and number in the title, the lines as columns, totals and pages.
ReportTemplate BillTemplate(double pageHeight = 297) {
    // A bill 190 mm wide. Page height defaults to 297 mm; the flow test passes 210.
    ReportTemplate t;
    t.title = QStringLiteral("进货单");
    t.dataset = QStringLiteral("Rprintdlt");
    t.page.height = pageHeight;
    t.bands = {
        {BandType::Title,
         14,
         {Text(0, 0, 190, QStringLiteral("[RTitle.CorpName]"), Qt::AlignHCenter),
          Text(0, 7, 95, QStringLiteral("单号: [RPrintmst.单号]")),
          Text(95, 7, 95, QStringLiteral("日期: [LongDate(RPrintmst.录单日期)]"))}},
        {BandType::Header, 7, {Columns(190, 7)}},
        {BandType::Lines, 8, {Columns(190, 8)}},
        {BandType::Summary,
         14,
         {Text(0, 0, 190, QStringLiteral("合计金额: [FORMATNUMERIC('#,##0.00', SUM(金额))]")),
          Text(0, 7, 190, QStringLiteral("大写: [RMBDX(SUM(金额))]"))}},
        {BandType::Footer,
         6,
         {Text(0, 0, 190, QStringLiteral("第[PAGENUM]页 共[PAGECOUNT]页"), Qt::AlignHCenter)}},
    };
    return t;
}

// Line i has code G00i (padded to three digits), name 螺丝i, quantity 2.0 and amount 1000.5 for the
// first line, 1.0 after. So three lines sum to 1002.50 and 45 lines to 1044.50. The sources hold
// the data sets' pointers, so a BillData must outlive any Report built on it.
struct BillData {
    std::unique_ptr<data::DataSet> lines, master, title;
    DataSources sources;
    explicit BillData(int lineCount) {
        QList<QVariantList> rows;
        for (int i = 1; i <= lineCount; ++i)
            rows.push_back({QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')),
                            QStringLiteral("螺丝%1").arg(i), 2.0, i == 1 ? 1000.5 : 1.0});
        // The field name with a blank in it tests names that are not single words.
        lines = MakeDataSet({QStringLiteral("商品编码"), QStringLiteral("商品 名称"),
                             QStringLiteral("数量"), QStringLiteral("金额")},
                            rows);
        master = MakeDataSet({QStringLiteral("单号"), QStringLiteral("录单日期")},
                             {{QStringLiteral("JH260305001"), QStringLiteral("2026-03-05")}});
        title = MakeDataSet({QStringLiteral("CorpName")}, {{QStringLiteral("栖木商贸有限公司")}});
        sources.add(QStringLiteral("Rprintdlt"), lines.get());
        sources.add(QStringLiteral("RPrintmst"), master.get());
        sources.add(QStringLiteral("RTitle"), title.get());
    }
};

QStringList Pages(const QString& pdfText) {
    // pdftotext ends each page with a form feed, so the piece after the last one is empty and is
    // dropped.
    QStringList pages = pdfText.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

}  // namespace

TEST(ReportTemplate, JsonRoundTripAndRefusals) {
    ReportTemplate t = BillTemplate();
    // Sets font, word wrap, chosen fields, dataset and a line item, so that the round trip covers
    // these as well.
    t.bands[0].items[0].font = {QStringLiteral("黑体"), 15, true, true, true};
    t.bands[0].items[1].wordWrap = true;
    t.bands[1].items[0].fields = {QStringLiteral("商品编码"), QStringLiteral("商品 名称")};
    t.bands[2].items[0].dataset = QStringLiteral("Rprintdlt");
    ReportItem line;
    line.kind = ItemKind::Line;
    line.rect = QRectF(0, 13, 190, 0);
    line.lineWidth = 0.5;
    t.bands[0].items.push_back(line);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bill.rmf"));
    QString error;
    ASSERT_TRUE(t.save(path, &error)) << error.toStdString();
    ReportTemplate back;
    ASSERT_TRUE(back.load(path, &error)) << error.toStdString();
    // Comparing the serialized JSON of both templates checks that every saved property comes back.
    EXPECT_EQ(QJsonDocument(back.toJson()).toJson(), QJsonDocument(t.toJson()).toJson());
    EXPECT_EQ(back.bands[0].items[0].align, Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_TRUE(back.bands[0].items[0].font.underline);

    struct Bad {
        const char* json;
        const char* reason;
    };
    // Each JSON text must be refused with exactly this reason. Margins of 60 + 60 on a 100 mm page
    // leave no room. Sizes of 100000 or 1e300 fall outside 20 to 2000 mm, and a negative margin is
    // refused too.
    const Bad bad[] = {
        {R"({"format":"other"})", "不是报表模板文件"},
        {R"({"format":"jxc-report","bands":[{"type":"middle"}]})", "未知的区域类型: middle"},
        {R"({"format":"jxc-report","bands":[{"type":"lines","height":0}]})", "区域高度必须大于零"},
        {R"({"format":"jxc-report","bands":[{"type":"lines","items":[{"kind":"chart"}]}]})",
         "未知的项目类型: chart"},
        {R"({"format":"jxc-report","page":{"width":100,"height":100,"margins":[60,0,60,0]}})",
         "页面尺寸不正确"},
        {R"({"format":"jxc-report","page":{"width":100000,"height":100000}})",
         "页面尺寸不正确(宽和高须在20至2000毫米之间)"},
        {R"({"format":"jxc-report","page":{"width":210,"height":1e300}})",
         "页面尺寸不正确(宽和高须在20至2000毫米之间)"},
        {R"({"format":"jxc-report","page":{"width":210,"height":297,"margins":[-5,0,0,0]}})",
         "页面尺寸不正确"},
        {R"({"format":"jxc-report","bands":[{"type":"lines","height":1e9}]})", "区域高度超出页面"},
        {R"({"format":"jxc-report","bands":[{"type":"lines","items":[{"kind":"text","w":1e12}]}]})",
         "报表项目的位置、大小或字号超出范围"},
        {R"({"format":"jxc-report","bands":[{"type":"lines","items":[{"kind":"text","font":{"size":5000}}]}]})",
         "报表项目的位置、大小或字号超出范围"},
    };
    for (const Bad& b : bad) {
        ReportTemplate r;
        EXPECT_FALSE(
            ReportTemplate::fromJson(QJsonDocument::fromJson(b.json).object(), &r, &error));
        EXPECT_EQ(error, QString::fromUtf8(b.reason));
    }
    // A file that is not JSON, and a file that is not there, both fail to load.
    QFile garbage(dir.filePath(QStringLiteral("x.rmf")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not json");
    garbage.close();
    EXPECT_FALSE(back.load(garbage.fileName(), &error));
    EXPECT_FALSE(back.load(dir.filePath(QStringLiteral("missing.rmf")), &error));
}

TEST(Report, BillToPdfReadsBack) {
    // Three lines fit one A4 page. The amounts 1000.50 + 1.00 + 1.00 make 1,002.50 in the summary,
    // and LongDate writes the date with 年, 月 and 日.
    BillData data(3);
    const Report report(BillTemplate(), data.sources, ReportLibrary());
    ASSERT_EQ(report.pageCount(), 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    QString error;
    ASSERT_TRUE(report.writePdf(pdf, &error)) << error.toStdString();
    const QString text = PdfText(pdf);
    for (const char* want :
         {"栖木商贸有限公司", "单号: JH260305001", "日期: 2026年03月05日", "商品编码", "商品 名称",
          "螺丝1", "螺丝3", "1000.50", "2.00", "合计金额: 1,002.50",
          "大写: 仟 佰 拾￥万壹仟零佰零拾贰元伍角零分", "第1页 共1页"}) {
        EXPECT_TRUE(Squeezed(text).contains(Squeezed(QString::fromUtf8(want))))
            << want << "\n"
            << text.toStdString();
    }
    EXPECT_FALSE(text.contains(errorMark()));
}

TEST(Report, LinesFlowOverPagesWithHeadersAndPageNumbers) {
    // A5 height: 210 - 20 margin = 190 mm; title 14, header 7, footer 6 leave 163 mm on the
    // first page (20 lines of 8 mm) and 177 mm after (22 lines).
    BillData data(45);
    const Report report(BillTemplate(210), data.sources, ReportLibrary());
    ASSERT_EQ(report.pageCount(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    ASSERT_TRUE(report.writePdf(pdf));
    const QStringList pages = Pages(PdfText(pdf));
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The header band repeats on every page, and the footer numbers each page out of 3.
        EXPECT_TRUE(pages[i].contains(QStringLiteral("商品编码"))) << "header on page " << i + 1;
        EXPECT_TRUE(Squeezed(pages[i]).contains(QStringLiteral("第%1页共3页").arg(i + 1)));
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("栖木商贸有限公司")));
    // The title band prints on the first page only.
    EXPECT_FALSE(pages[1].contains(QStringLiteral("栖木商贸有限公司")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("G020")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("G021")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("G021")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("G041")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("G045")));
    EXPECT_TRUE(Squeezed(pages[2]).contains(QStringLiteral("合计金额:1,044.50")));
    // The summary prints only after the last line.
    EXPECT_FALSE(pages[1].contains(QStringLiteral("合计金额")));
}

TEST(Report, ChosenColumnsAndEmptyData) {
    BillData data(2);
    ReportTemplate t = BillTemplate();
    // The chosen fields print in their order. The unknown 没有的列 adds no column, and the unchosen
    // 商品编码 is left out.
    t.bands[1].items[0].fields = {QStringLiteral("商品 名称"), QStringLiteral("金额"),
                                  QStringLiteral("没有的列")};
    t.bands[2].items[0].fields = t.bands[1].items[0].fields;
    {
        const Report report(t, data.sources, ReportLibrary());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cols.pdf"));
        ASSERT_TRUE(report.writePdf(pdf));
        const QString text = PdfText(pdf);
        EXPECT_TRUE(Squeezed(text).contains(QStringLiteral("商品名称")));
        EXPECT_TRUE(text.contains(QStringLiteral("螺丝2")));
        EXPECT_FALSE(text.contains(QStringLiteral("商品编码")));
        EXPECT_FALSE(text.contains(QStringLiteral("G001")));
    }
    // No lines: one page with title, headers and summary; a missing dataset prints an error mark.
    BillData empty(0);
    // Only the lines source is given, so the title and master references print the error mark. The
    // sum over no lines prints 0.00.
    DataSources noTitle;
    noTitle.add(QStringLiteral("Rprintdlt"), empty.lines.get());
    const Report report(BillTemplate(), noTitle, ReportLibrary());
    EXPECT_EQ(report.pageCount(), 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
    ASSERT_TRUE(report.writePdf(pdf));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(Squeezed(text).contains(QStringLiteral("合计金额:0.00")));
    EXPECT_TRUE(text.contains(errorMark()));
}

// A withheld field prints nowhere: its column goes from the header and the lines, and a text
// reading it, alone or in a sum or a function, prints nothing.
TEST(Report, WithheldFieldsPrintNothing) {
    BillData data(2);
    ReportTemplate t = BillTemplate();
    // An extra title text reads a withheld master field and a withheld line field. Each prints
    // nothing, leaving "总额:||".
    t.bands[0].items << Text(0, 0, 60, QStringLiteral("总额:[RPrintmst.单号]|[金额]|"));
    data.sources.withhold(QStringLiteral("Rprintdlt"), QStringLiteral("金额"));
    data.sources.withhold(QStringLiteral("RPrintmst"), QStringLiteral("单号"));
    const Report report(t, data.sources, ReportLibrary());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("withheld.pdf"));
    ASSERT_TRUE(report.writePdf(pdf));
    const QString text = Squeezed(PdfText(pdf));
    // 数量金额 would be the header with the amount column still next to quantity. 壹仟 would come from a
    // capitals total that still counted the withheld amounts.
    for (const char* gone : {"数量金额", "金额:1", "1000.50", "1,002.50", "JH260305001", "壹仟"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(gone))) << gone << "\n" << text.toStdString();
    for (const char* kept : {"螺丝1", "2.00", "合计金额:", "大写:", "单号:", "总额:||"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(kept))) << kept << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(errorMark()));
}

// The text holds the figure whole: not cut to its tail, not the tail of a longer one.
bool HoldsFigure(const QString& text, const QString& figure) {
    // The figure must sit between whitespace or the text's ends. A shortened figure, or a tail
    // such as 234567.50 taken from 1234567.50, does not count.
    return QRegularExpression(QStringLiteral("(^|\\s)") + QRegularExpression::escape(figure) +
                              QStringLiteral("($|\\s)"))
        .match(text)
        .hasMatch();
}

// Every character of part appears in text in its order (a wrapped cell's lines come out between
// the other cells' text).
bool InOrder(const QString& text, const QString& part) {
    // Each character is searched from just after the previous match, so other text may lie between
    // the characters.
    qsizetype at = 0;
    for (QChar c : part) {
        at = text.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

TEST(Report, TooManyColumnsKeepEveryFigureWholeAndWrapTheTexts) {
    // Sixteen columns over 190 mm: the figures would not fit at their natural widths.
    QStringList fields = {QStringLiteral("序号"), QStringLiteral("商品名称及规格")};
    QList<QVariantList> rows;
    for (int i = 1; i <= 9; ++i)
        fields << QStringLiteral("金额%1").arg(i);
    fields << QStringLiteral("备注") << QStringLiteral("仓库名称") << QStringLiteral("条形码")
           << QStringLiteral("单位") << QStringLiteral("商品编码");
    for (int r = 0; r < 3; ++r) {
        QVariantList row{r + 1, QStringLiteral("不锈钢内六角圆柱头螺丝M6×20加长型号%1").arg(r)};
        for (int i = 1; i <= 9; ++i)
            row << (r == 0 ? 20.0 : r == 1 ? 1234567.5 : 297.0) * i;
        row << QStringLiteral("客户自提") << QStringLiteral("一号库")
            << QStringLiteral("6901234567892") << QStringLiteral("个")
            << QStringLiteral("G000000000%1").arg(r);
        rows << row;
    }
    auto lines = MakeDataSet(fields, rows);
    DataSources sources;
    sources.add(QStringLiteral("Rprintdlt"), lines.get());
    ReportTemplate t;
    t.dataset = QStringLiteral("Rprintdlt");
    ReportItem header = Columns(190, 7);
    header.font.bold = true;
    header.align = Qt::AlignCenter;
    t.bands = {{BandType::Header, 7, {header}}, {BandType::Lines, 6.5, {Columns(190, 6.5)}}};
    const Report report(t, sources, ReportLibrary());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    ASSERT_TRUE(report.writePdf(pdf));
    const QString text = PdfText(pdf);
    for (int r = 0; r < lines->recordCount(); ++r) {
        for (int i = 1; i <= 9; ++i) {
            // Column 1 + i is amount i, since column 0 is the number and column 1 the name.
            const QString figure =
                text::formatFloat(QStringLiteral("0.00"), lines->valueAt(r, 1 + i).toDouble());
            EXPECT_TRUE(HoldsFigure(text, figure)) << figure.toStdString() << "\n"
                                                   << text.toStdString();
        }
        // Line numbers are whole numbers: no decimals.
        EXPECT_TRUE(HoldsFigure(text, QString::number(r + 1))) << r;
        EXPECT_FALSE(HoldsFigure(text, QStringLiteral("%1.00").arg(r + 1))) << r;
        // Texts are wrapped, not cut: every character is there, in order.
        EXPECT_TRUE(InOrder(Squeezed(text), lines->valueAt(r, 1).toString())) << r;
    }
    EXPECT_TRUE(InOrder(Squeezed(text), QStringLiteral("6901234567892")));
    // Renders the first page at 150 dpi into the JXC_SHOTS folder when that variable is set.
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        report.pageImage(0, 150).save(qEnvironmentVariable("JXC_SHOTS") +
                                      QStringLiteral("/wide-columns.png"));
}

TEST(Report, ATextTooWideForItsPlaceIsSetSmallerNotCut) {
    // 12345678.9 formatted as #,##0.00 needs more than the 22 mm text; the figure must print
    // whole, in smaller type.
    auto master = MakeDataSet({QStringLiteral("总金额")}, {{12345678.9}});
    DataSources sources;
    sources.add(QStringLiteral("RPrintmst"), master.get());
    ReportTemplate t;
    ReportItem narrow = Text(0, 0, 22,
                             QStringLiteral("总金额: [FORMATNUMERIC('#,##0.00', "
                                            "RPrintmst.总金额)]"),
                             Qt::AlignRight);
    // A copy turned into a 12 mm field with format 0.00 must print 12345678.90 whole as well.
    ReportItem field = narrow;
    field.kind = ItemKind::Field;
    field.rect = QRectF(30, 0, 12, 6);
    field.text = QStringLiteral("RPrintmst.总金额");
    field.format = QStringLiteral("0.00");
    t.bands = {{BandType::Title, 8, {narrow, field}}};
    const Report report(t, sources, ReportLibrary());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("narrow.pdf"));
    ASSERT_TRUE(report.writePdf(pdf));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(Squeezed(text).contains(QStringLiteral("总金额:12,345,678.90")))
        << text.toStdString();
    EXPECT_TRUE(HoldsFigure(text, QStringLiteral("12345678.90"))) << text.toStdString();
}

TEST(Report, WritePdfToAnUnwritablePlaceFails) {
    BillData data(1);
    const Report report(BillTemplate(), data.sources, ReportLibrary());
    QString error;
    // Writing fails in a directory that does not exist, and the error names the path.
    EXPECT_FALSE(report.writePdf(QStringLiteral("/nonexistent-dir/x.pdf"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent-dir/x.pdf")));
}

TEST(Report, PageImagesHaveInk) {
    BillData data(5);
    const Report report(BillTemplate(), data.sources, ReportLibrary());
    const QImage img = report.pageImage(0, 72);
    // An A4 page at 72 dpi is 210 / 25.4 × 72 ≈ 595.3, so 595 pixels wide.
    EXPECT_EQ(img.width(), qRound(210 / 25.4 * 72));
    int dark = 0;
    // Counts dark pixels on every second row and column; over 200 means the page was actually
    // drawn.
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200);
    // A page number past the end still yields an image, a blank page.
    EXPECT_FALSE(report.pageImage(5, 72).isNull());  // out of range: a blank page
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        img.save(qEnvironmentVariable("JXC_SHOTS") + QStringLiteral("/bill-page.png"));
}

TEST(Report, AnImageOfTheLargestPageAtTheLargestZoomStaysBounded) {
    BillData data(1);
    ReportTemplate t = BillTemplate();
    // At 192 dpi a 2000 mm square would be about 15118 pixels a side, over 228 million pixels. The
    // image must stay within 50 million and stay square.
    t.page.width = t.page.height = 2000;  // the largest page a template may have
    const Report report(t, data.sources, ReportLibrary());
    const QImage img = report.pageImage(0, 96 * 2);
    ASSERT_FALSE(img.isNull());
    EXPECT_LE(qint64(img.width()) * img.height(), qint64(50e6));
    EXPECT_EQ(img.width(), img.height());
}

// The preview opens at page width: a landscape page is seen whole across, and stays so while
// the window is resized, until a fixed zoom is chosen.
TEST(Preview, OpensAtPageWidth) {
    print::ReportTemplate t;
    t.page.width = 297;
    t.page.height = 210;
    // A landscape page with no bands and no data.
    const print::Report report(t, print::DataSources());
    print::PreviewDialog dlg(report);
    dlg.resize(900, 700);
    dlg.show();
    auto* zoom = dlg.findChild<QComboBox*>();
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->currentText(), QStringLiteral("页宽"));
    // At page width the page image fills the room across to within 4 pixels, at each window width.
    for (int width : {900, 640, 1200}) {
        dlg.resize(width, 700);
        const int page = dlg.pageImageSize().width();
        EXPECT_LE(page, dlg.roomWidth()) << width;
        EXPECT_GE(page, dlg.roomWidth() - 4) << width;
    }
    // A fixed zoom of 100% no longer follows resizing. The page is then 297 / 25.4 × 96 ≈ 1122.5
    // pixels wide.
    zoom->setCurrentText(QStringLiteral("100%"));
    EXPECT_DOUBLE_EQ(dlg.zoom(), 1.0);
    dlg.resize(700, 700);
    EXPECT_DOUBLE_EQ(dlg.zoom(), 1.0);
    EXPECT_NEAR(dlg.pageImageSize().width(), 297 / 25.4 * 96, 1);

    // 导出PDF asks for the file in the user's documents (or home) folder, proposing a name made
    // of the report's title: a name only, whatever the title holds.
    ui::ScriptedDialogs dialogs;
    // Neither export writes a file, so both return false. The scripted dialogs record the path
    // each file dialog proposed.
    EXPECT_FALSE(print::exportReportPdf(report, &dlg));
    print::ReportTemplate titled = t;
    titled.title = QStringLiteral("../进货/退货单");
    const print::Report named(titled, print::DataSources());
    EXPECT_FALSE(print::exportReportPdf(named, &dlg));
    ASSERT_EQ(dialogs.fileDirs().size(), 2);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const struct {
        int run;
        const char* name;
    } proposed[] = {{0, "报表.pdf"}, {1, ".._进货_退货单.pdf"}};
    for (const auto& p : proposed) {
        const QFileInfo file(dialogs.fileDirs()[p.run]);
        EXPECT_TRUE(file.path() == documents || file.path() == QDir::homePath())
            << file.filePath().toStdString();
        EXPECT_EQ(file.fileName(), QString::fromUtf8(p.name));
    }
}
