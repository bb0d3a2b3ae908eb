/*
 * Saves one bill of each stock, fund and other-bill kind through its logic class, then opens each
 * in the window that shows it to take its master and detail print queries. The first test renders
 * every template that Reportbill lists for a report class to PDF and extracts the page text. It
 * then checks that each master field a template references, and each cell of each line column,
 * appears whole on the page. The second test checks that a slip's header query is the header
 * query's print statement and that the list query for the same bill holds equal values.
 */
#include "MoneyFixture.h"
#include "stock/windows/WindowFixture.h"

#include "base/ReportPrint.h"
#include "base/ReportTemplates.h"
#include "money/MoneyHeaderQuery.h"
#include "money/windows/FrmBaseOther.h"
#include "money/windows/FrmFundGet.h"
#include "platform/print/ReportTemplate.h"
#include "platform/print/Value.h"
#include "platform/text/NumberFormat.h"
#include "stock/BillHeaderQuery.h"
#include "stock/OtherStockBill.h"
#include "stock/PurchaseReturnBill.h"
#include "stock/RepricingBill.h"
#include "stock/SalesReturnBill.h"
#include "stock/StockTakeBill.h"
#include "stock/TransferBill.h"
#include "stock/windows/FrmBillIn.h"
#include "stock/windows/FrmBillInT.h"
#include "stock/windows/FrmBillOut.h"
#include "stock/windows/FrmBillOutT.h"
#include "stock/windows/FrmStockBills.h"

#include <QRegularExpression>
#include <QSet>

namespace {

using namespace money;

// Every bill kind saved once, then printed with every template its class lists in Reportbill.
class BillPrintTest : public WindowFixture<MoneyFixture> {
protected:
    void SetUp() override {
        // Adds the operator E1, plus the fare item and the income and expense types that the other
        // bills name. Gives G1, G2 and G3 opening stock in K1, then copies the .rmf templates from
        // the source tree. A failed copy stops the test before any bill is saved.
        MoneyFixture::SetUp();
        conn().execScript(QStringLiteral(
            "insert into Operationer (Id, Name) values ('E1', '王五');"
            "insert into Fare (Id, Type) values ('运费', '支出');"
            "insert into OtherType (Id, Type) values ('利息', '收入'), ('罚款', '支出');"));
        setOpeningStock(QStringLiteral("G1"), QStringLiteral("K1"), 2000, 2.5, 5000);
        setOpeningStock(QStringLiteral("G2"), QStringLiteral("K1"), 500, 1.2, 600);
        setOpeningStock(QStringLiteral("G3"), QStringLiteral("K1"), 5000, 0.4, 2000);
        QDir from(QStringLiteral(JXC_SOURCE_DIR "/resources/report"));
        ASSERT_TRUE(copyTemplates(from.entryList({QStringLiteral("*.rmf")}, QDir::Files)));
    }

    // The figures of the sales slip a client complained of: 20 at 12, 3 at 99 and 1000 at
    // 10.52, together 11057.
    static void tradeLines(stock::StockBill& b) {
        // Line amounts: 20 × 12 = 240, 3 × 99 = 297 and 1000 × 10.52 = 10520.
        addLine(b, QStringLiteral("G1"), 20, 12);
        addLine(b, QStringLiteral("G2"), 3, 99);
        addLine(b, QStringLiteral("G3"), 1000, 10.52);
    }
    template <class B>
    static void startTrade(B& b, const QString& partner, const QString& name) {
        // An ASSERT in a void helper only leaves the helper on failure; the caller carries on with
        // the bill as it stands.
        ASSERT_TRUE(b.newBill());
        b.header.partnerCode = partner;
        b.header.partnerName = name;
        b.header.storageCode = QStringLiteral("K1");
        b.header.storageName = QStringLiteral("一号库");
        b.header.operationerCode = QStringLiteral("E1");
        b.header.originalNo = QStringLiteral("P-7");
    }
    static QString saved(bill::BillLogic& b) {
        // Returns the number the save gave, so later bills can name this one as their source.
        EXPECT_TRUE(isDone(b.save()));
        return b.billNo();
    }

    // Saves one bill of every kind; returns each bill's number with the window that shows it.
    QList<std::pair<QString, std::function<std::unique_ptr<TMDIBase>()>>> saveEveryKind() {
        QList<std::pair<QString, std::function<std::unique_ptr<TMDIBase>()>>> out;
        // Wraps each raw-pointer factory in one that returns a unique_ptr. The windows are then
        // built one at a time in the tests, not while bills are being saved.
        auto add = [&](const QString& no, auto make) {
            out.push_back({no, [make] { return std::unique_ptr<TMDIBase>(make()); }});
        };
        stock::PurchaseBill in;
        startTrade(in, QStringLiteral("S1"), QStringLiteral("华东五金"));
        in.header.pay = 300;
        in.header.account = QStringLiteral("现金");
        tradeLines(in);
        const QString purchase = saved(in);
        add(purchase, [] { return new TFrmBillIn; });

        stock::SalesBill out1;
        startTrade(out1, QStringLiteral("C1"), QStringLiteral("利民商店"));
        out1.header.pay = 500;
        out1.header.account = QStringLiteral("现金");
        out1.header.deliAddr = QStringLiteral("北京路1号");
        out1.header.limitDay = 30;
        tradeLines(out1);
        const QString sale = saved(out1);
        add(sale, [] { return new TFrmBillOut; });

        // Both refund types for both return kinds make four bills. Each return names the purchase
        // or sale saved above as its source, so those two must be saved first.
        for (int refund : {stock::ReturnBill::DirectRefund, stock::ReturnBill::Offset}) {
            stock::PurchaseReturnBill r;
            startTrade(r, QStringLiteral("S1"), QStringLiteral("华东五金"));
            r.header.sourceBill = purchase;
            r.header.refundType = refund;
            r.header.account = QStringLiteral("现金");
            addLine(r, QStringLiteral("G1"), 2, 12);
            add(saved(r), [] { return new TFrmBillInT; });
            stock::SalesReturnBill s;
            startTrade(s, QStringLiteral("C1"), QStringLiteral("利民商店"));
            s.header.sourceBill = sale;
            s.header.refundType = refund;
            s.header.account = QStringLiteral("现金");
            addLine(s, QStringLiteral("G2"), 1, 99);
            add(saved(s), [] { return new TFrmBillOutT; });
        }

        stock::TransferBill move;
        // The transfer moves 20 of G1 from K1 to K2. It has no partner, so it fills its own header
        // instead of using startTrade.
        EXPECT_TRUE(move.newBill());
        move.header.outStorageCode = QStringLiteral("K1");
        move.header.inStorageCode = QStringLiteral("K2");
        move.header.clerkCode = QStringLiteral("E1");
        addLine(move, QStringLiteral("G1"), 20, 2.5);
        add(saved(move), [] { return new TFrmBillMove; });

        auto other = [&](stock::OtherStockBill& b, const QString& type, const QString& goods,
                         double quantity, double price) {
            // Shared by the other-in and other-out bills: fills the header, adds one line and
            // returns the saved number. The type given here is what the other-out slip is later
            // checked to print.
            EXPECT_TRUE(b.newBill());
            b.header.storageCode = QStringLiteral("K1");
            b.header.type = type;
            b.header.originalNo = QStringLiteral("Q-1");
            b.header.clerkCode = QStringLiteral("E1");
            b.header.remarks = QStringLiteral("样品");
            addLine(b, goods, quantity, price);
            return saved(b);
        };
        stock::OtherInBill otherIn;
        add(other(otherIn, QStringLiteral("借入"), QStringLiteral("G1"), 20, 12),
            [] { return new TFrmBillOtherIn; });
        stock::OtherOutBill otherOut;
        add(other(otherOut, QStringLiteral("报损"), QStringLiteral("G2"), 3, 99),
            [] { return new TFrmBillOtherOut; });

        stock::RepricingBill price;
        EXPECT_TRUE(price.newBill());
        price.header.storageCode = QStringLiteral("K1");
        price.header.remarks = QStringLiteral("年初调价");
        addLine(price, QStringLiteral("G3"), 1000, 10.52);
        add(saved(price), [] { return new TFrmBillChgPrice; });

        stock::StockTakeBill count;
        EXPECT_TRUE(count.newBill());
        count.header.storageCode = QStringLiteral("K1");
        count.header.clerkCode = QStringLiteral("E1");
        // putCountedGoods fills the new stock-take line from G2, which is then given a counted
        // quantity of 520 against its opening 500. recomputeLine runs after the count is set and
        // before post.
        count.lines().append();
        EXPECT_TRUE(isDone(count.putCountedGoods(QStringLiteral("G2"))));
        count.lines().setValue(QStringLiteral("Quantity2"), 520);
        count.recomputeLine();
        count.lines().post();
        add(saved(count), [] { return new TFrmBillCheck; });

        // A receipt and a payment: one settling the trade bill, one advance.
        auto fund = [&](const FundSide& side, const QString& partner, const QString& settled,
                        double amount, bool advance) {
            FundBill b(side);
            EXPECT_TRUE(b.newBill());
            b.setPartner(partner);
            b.header.clerkCode = QStringLiteral("E1");
            b.header.originalNo = QStringLiteral("R-1");
            b.header.account = QStringLiteral("工行");
            if (advance) {
                b.setKind(Advance);
            } else {
                take(b, {settled});
                setThisPay(b, settled, amount);
            }
            b.header.amount = amount;
            return saved(b);
        };
        // Four fund bills in all. The receipt settles 10000 of the sale and its advance is 1057,
        // which together make the sale's 11057. The payment settles 240 of the purchase and its
        // advance is 297.
        for (bool advance : {false, true}) {
            add(fund(receiptSide(), QStringLiteral("C1"), sale, advance ? 1057 : 10000, advance),
                [] { return new TFrmFundGet; });
            add(fund(paymentSide(), QStringLiteral("S1"), purchase, advance ? 297 : 240, advance),
                [] { return new TFrmFundPay; });
        }

        // The items are the fare and types inserted in SetUp. Each bill gets one line of 11057,
        // equal to its total, so the save passes the equal-sums check.
        const struct {
            const OtherKind& kind;
            const char* item;
            std::function<TMDIBase*()> make;
        } others[] = {{fareKind(), "运费", [] { return new TFrmOtherFare; }},
                      {inComeKind(), "利息", [] { return new TFrmOtherInCome; }},
                      {outComeKind(), "罚款", [] { return new TFrmOtherOutCome; }}};
        for (const auto& o : others) {
            OtherBill b(o.kind);
            EXPECT_TRUE(b.newBill());
            b.header.total = 11057;
            b.header.account = QStringLiteral("工行");
            b.header.clerkCode = QStringLiteral("E1");
            b.header.clerkName = QStringLiteral("王五");
            b.header.originalNo = QStringLiteral("F-1");
            b.header.remarks = QStringLiteral("一月");
            data::DataSet& l = b.lines();
            l.append();
            l.setValue(QStringLiteral("FareId"), QString::fromUtf8(o.item));
            l.setValue(QStringLiteral("ItemSum"), 11057.0);
            l.setValue(QStringLiteral("Brief"), QStringLiteral("全年"));
            l.post();
            add(saved(b), o.make);
        }
        return out;
    }

    struct Bill {
        QString number;
        QString reportClass;
        PrintQuery master, detail;
    };
    // The print queries the window builds for the bill it shows.
    static Bill shownBill(TMDIBase& w, const QString& number) {
        // Shows the window, views the bill, then reads the print queries from whichever base class
        // the window has. A window of neither kind leaves the queries empty, which the caller's
        // check on master catches.
        show(&w);
        EXPECT_TRUE(w.ViewBill(number)) << number.toStdString();
        Bill b{number, {}, {}, {}};
        if (auto* s = dynamic_cast<TMDIBaseBill*>(&w)) {
            b.reportClass = s->ReportClass;
            b.master = s->MasterPrint;
            b.detail = s->DetailPrint;
        } else if (auto* m = dynamic_cast<TMDIBaseMoney*>(&w)) {
            b.reportClass = m->ReportClass;
            b.master = m->MasterPrint;
            b.detail = m->DetailPrint;
        }
        return b;
    }

    // What a figure or text of a dataset prints as: fractional figures at two decimals,
    // whole numbers as they are.
    static QString printed(const data::DataSet& ds, int row, int field) {
        const QVariant v = ds.valueAt(row, field);
        // A null value prints as empty, and the callers skip it. A Double prints fixed at two
        // places, so 12 gives 12.00. Other types use QVariant's text, so a LongLong 20 stays 20.
        if (v.isNull())
            return {};
        const QMetaType::Type t = ds.field(field).type;
        if (t == QMetaType::Double)
            return QString::number(v.toDouble(), 'f', 2);
        return v.toString();
    }
    // The text without blanks: pdftotext spaces the characters of a line as it sees fit.
    static QString squeezed(const QString& s) {
        QString out;
        for (QChar c : s)
            if (!c.isSpace())
                out += c;
        return out;
    }
    // The text holds the figure whole, not as the tail of a longer one nor cut to its tail.
    static bool holdsFigure(const QString& text, const QString& figure) {
        // The figure must follow the start, a blank, or an ASCII or full-width colon, and be
        // followed by the end or a blank. escape keeps its dot and commas literal. So 0.52 is not
        // found inside 10.52, and 1 is not found inside 11,057.00.
        const QRegularExpression re(QStringLiteral("(^|[\\s:：])") +
                                    QRegularExpression::escape(figure) + QStringLiteral("($|\\s)"));
        return re.match(text).hasMatch();
    }
};

}  // namespace

TEST_F(BillPrintTest, EveryTemplatePrintsEveryFigureAndFieldOfItsBill) {
    const auto bills = saveEveryKind();
    // The count is 1 purchase, 1 sale, 4 returns, 1 transfer, 1 other in, 1 other out, 1
    // repricing, 1 stock take, 4 fund bills and 3 other bills, which makes 18.
    ASSERT_EQ(bills.size(), 18);
    QMap<QString, Bill> byClass;
    for (const auto& [number, make] : bills) {
        std::unique_ptr<TMDIBase> w = make();
        const Bill b = shownBill(*w, number);
        EXPECT_FALSE(b.master.isEmpty()) << number.toStdString();
        // Keyed by report class, so a later bill of the same class replaces an earlier one.
        byClass.insert(b.reportClass, b);
        w->close();
    }
    // No message box was raised while opening and viewing any of the bills.
    EXPECT_EQ(m_messages.texts(), QStringList());

    ReportTemplates templates(conn(), ReportTemplates::DefaultReportDir());
    QSqlQuery classes = conn().exec(QStringLiteral("select distinct ReportClass from Reportbill"));
    // The classes a partner receives a slip of: no cost on them.
    const QSet<QString> partnerSlips = {QStringLiteral("GoodsIn"),    QStringLiteral("GoodsOut"),
                                        QStringLiteral("GoodsInT1"),  QStringLiteral("GoodsInT2"),
                                        QStringLiteral("GoodsOutT1"), QStringLiteral("GoodsOutT2"),
                                        QStringLiteral("GoodsGet1"),  QStringLiteral("GoodsGet2"),
                                        QStringLiteral("GoodsPay1"),  QStringLiteral("GoodsPay2")};
    // Group 1 captures the dataset name and group 2 the field of a reference written as dataset,
    // dot, word.
    const QRegularExpression reference(QStringLiteral("\\b(RPrintmst|Rprintdlt|RTitle)\\.(\\w+)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    int printedTemplates = 0;
    QTemporaryDir out;
    while (classes.next()) {
        const QString cls = classes.value(0).toString();
        // Every class that has templates needs a bill saved above, or its templates would go
        // unchecked.
        ASSERT_TRUE(byClass.contains(cls)) << "no bill prints with class " << cls.toStdString();
        const Bill& bill = byClass[cls];
        for (const ReportTemplateRow& row : templates.List(cls)) {
            const std::string what = QString(cls + u'/' + row.ReportCode).toStdString();
            ReportPrintData data;
            // Each template gets freshly opened print data from the bill's queries. The template
            // file is also loaded on its own so its bands and items can be walked below.
            data.OpenBill(conn(), DMSystem().SysConn(), bill.master, bill.detail, Login().AcctName);
            const QString file = templates.PrintFile(row);
            print::ReportTemplate t;
            QString error;
            ASSERT_TRUE(t.load(file, &error)) << what << " " << error.toStdString();
            std::unique_ptr<print::Report> report = MakeReport(file, data.Sources(), &error);
            ASSERT_NE(report, nullptr) << what << " " << error.toStdString();
            // The PDF is named by report code in the temporary directory. The sales, advance,
            // transfer and other-out checks after the loop read it back by that name.
            const QString pdf = out.filePath(row.ReportCode + QStringLiteral(".pdf"));
            ASSERT_TRUE(report->writePdf(pdf, &error)) << what;
            // Only when JXC_SHOTS is set: each PDF is copied there, and the sales-slip class also
            // captures its preview window.
            if (qEnvironmentVariableIsSet("JXC_SHOTS")) {
                const QString kept = qEnvironmentVariable("JXC_SHOTS") + u'/' + row.ReportCode +
                                     QStringLiteral(".pdf");
                QFile::remove(kept);
                QFile::copy(pdf, kept);
                if (cls == QStringLiteral("GoodsOut")) {
                    // The preview the user sees for the sales slip.
                    print::PreviewDialog preview(*report);
                    preview.resize(1000, 800);
                    show(&preview);
                    shot(&preview, QStringLiteral("GoodsOut-preview"));
                }
            }
            const QString page = pdfText(pdf);
            ASSERT_FALSE(page.isEmpty()) << what;
            ++printedTemplates;
            // The page must show no error mark and must carry the bill's number.
            EXPECT_FALSE(page.contains(print::errorMark())) << what << "\n" << page.toStdString();
            EXPECT_TRUE(page.contains(bill.number)) << what;

            const data::DataSet* master = data.Find(QStringLiteral("RPrintmst"));
            ASSERT_NE(master, nullptr) << what;
            for (const print::ReportBand& band : t.bands) {
                for (const print::ReportItem& item : band.items) {
                    // Every field a text asks for is a column of its query, and prints whole.
                    auto refs = reference.globalMatch(item.text);
                    while (refs.hasNext()) {
                        const auto m = refs.next();
                        const data::DataSet* ds = data.Find(m.captured(1));
                        ASSERT_NE(ds, nullptr) << what << " " << m.captured(1).toStdString();
                        const int f = ds->fieldIndex(m.captured(2));
                        EXPECT_GE(f, 0) << what << " asks for " << m.captured(0).toStdString();
                        // Every reference must be a column. Only master fields are checked on the
                        // page, against row 0, since a bill's master query yields one row.
                        if (f < 0 || ds != master)
                            continue;
                        const QVariant v = master->valueAt(0, f);
                        if (v.typeId() == QMetaType::QString) {
                            const QString s = v.toString();
                            // Text passes if its blank-free form is on the page, or, for an ISO
                            // date, its yyyy年MM月dd日 form.
                            const bool shown =
                                squeezed(page).contains(squeezed(s)) ||
                                squeezed(page).contains(squeezed(
                                    QDate::fromString(s, Qt::ISODate).toString(u"yyyy年MM月dd日")));
                            EXPECT_TRUE(shown) << what << " " << m.captured(0).toStdString()
                                               << " = " << s.toStdString();
                        } else if (!v.isNull() && item.text.contains(QStringLiteral("RMBDX"))) {
                            // The capital amount as the voucher form has it.
                        } else if (!v.isNull()) {
                            const double d = v.toDouble();
                            // A figure passes in any of three forms, each standing whole on the
                            // page: grouped with two decimals (11057 as 11,057.00), fixed at two
                            // decimals (11057.00), or as text::shortest gives it.
                            const bool shown =
                                holdsFigure(page,
                                            text::formatFloat(QStringLiteral("#,##0.00"), d)) ||
                                holdsFigure(page, QString::number(d, 'f', 2)) ||
                                holdsFigure(page, text::shortest(d));
                            EXPECT_TRUE(shown)
                                << what << " " << m.captured(0).toStdString() << " = " << d << "\n"
                                << page.toStdString();
                        }
                    }
                    // Beyond the references, only column items of a lines band are walked cell by
                    // cell.
                    if (item.kind != print::ItemKind::Columns ||
                        band.type != print::BandType::Lines)
                        continue;
                    // Every cell of every line, whole.
                    const data::DataSet* lines =
                        data.Find(item.dataset.isEmpty() ? t.dataset : item.dataset);
                    ASSERT_NE(lines, nullptr) << what;
                    QList<int> shown;
                    for (const QString& name : item.fields) {
                        shown << lines->fieldIndex(name);
                        EXPECT_GE(shown.last(), 0)
                            << what << " asks for column " << name.toStdString();
                    }
                    // An item listing no fields stands for every field of the dataset. Listed
                    // fields that are not found stay -1 and are skipped below.
                    if (item.fields.isEmpty())
                        for (int f = 0; f < lines->fieldCount(); ++f)
                            shown << f;
                    for (int r = 0; r < lines->recordCount(); ++r) {
                        for (int f : shown) {
                            if (f < 0)
                                continue;
                            const QString s = printed(*lines, r, f);
                            if (s.isEmpty())
                                continue;
                            const QMetaType::Type type = lines->field(f).type;
                            // Figures are matched whole, so 12.00 cannot pass by sitting inside
                            // 112.00. Text is matched with all blanks removed.
                            if (type == QMetaType::Double || type == QMetaType::LongLong)
                                EXPECT_TRUE(holdsFigure(page, s))
                                    << what << " line " << r + 1 << " "
                                    << lines->field(f).title().toStdString() << " = "
                                    << s.toStdString() << "\n"
                                    << page.toStdString();
                            else
                                EXPECT_TRUE(squeezed(page).contains(squeezed(s)))
                                    << what << " " << s.toStdString();
                        }
                    }
                }
            }
            // No slip a partner receives may show the word 成本.
            if (partnerSlips.contains(cls)) {
                EXPECT_FALSE(page.contains(QStringLiteral("成本"))) << what << "\n"
                                                                    << page.toStdString();
            }
        }
    }
    EXPECT_GE(printedTemplates, 18);

    // The sales slip: the figures a client read cut, the line numbers without decimals, and the
    // capital amount in the voucher form.
    const QString sales = pdfText(out.filePath(QStringLiteral("GoodsOut1.pdf")));
    // The three lines' quantities, prices and amounts at two decimals: 297.00 is 3 × 99 and
    // 10520.00 is 1000 × 10.52.
    for (const char* figure : {"20.00", "12.00", "297.00", "99.00", "10.52", "10520.00"})
        EXPECT_TRUE(holdsFigure(sales, QString::fromLatin1(figure))) << figure;
    // The line number 1 appears whole, and never as 1.00 followed by a blank.
    EXPECT_TRUE(holdsFigure(sales, QStringLiteral("1")));
    EXPECT_FALSE(sales.contains(QStringLiteral("1.00 ")));
    EXPECT_TRUE(squeezed(sales).contains(QStringLiteral("仟佰￥拾壹万壹仟零佰伍拾柒元零角零分")))
        << sales.toStdString();
    // The advance of 1057.00 has the form the vouchers show, blanks before the yuan sign.
    const QString advance = pdfText(out.filePath(QStringLiteral("GoodsGet21.pdf")));
    EXPECT_TRUE(advance.contains(QStringLiteral(" 仟 佰 拾￥万壹仟零佰伍拾柒元零角零分")))
        << advance.toStdString();
    // The sales total of 11057, grouped by thousands.
    EXPECT_TRUE(squeezed(sales).contains(QStringLiteral("11,057.00")));
    // The transfer names both storages; the other goods-out slip its type and operator.
    const QString move = squeezed(pdfText(out.filePath(QStringLiteral("GoodsMove1.pdf"))));
    EXPECT_TRUE(move.contains(QStringLiteral("转出仓名称")) &&
                move.contains(QStringLiteral("二号库")));
    const QString otherOut = squeezed(pdfText(out.filePath(QStringLiteral("GoodsOtherOut1.pdf"))));
    // The other-out slip prints the type set in the helper above under its caption.
    EXPECT_TRUE(otherOut.contains(QStringLiteral("出仓类型:报损")));
    EXPECT_TRUE(otherOut.contains(QStringLiteral("业务员:张三")));
}

// The slip's header and the bill queries' row of a bill come from one statement: each column
// both show holds the same value on both, and a bill with lines is listed once.
TEST_F(BillPrintTest, SlipAndBillQueriesShowOneHeaderOfEveryKind) {
    // Counts the compared columns, so the final check fails if too few columns had both a print
    // name and a list name.
    int compared = 0;
    for (const auto& [number, make] : saveEveryKind()) {
        std::unique_ptr<TMDIBase> w = make();
        const Bill b = shownBill(*w, number);
        const stock::BillHeaderQuery& stockQuery = stock::billHeaderQuery(w->MasterTable);
        // Stock master tables have a stock header query. A table without stock columns falls back
        // to the money header query, which must then have columns.
        const stock::BillHeaderQuery& q =
            stockQuery.columns.isEmpty() ? money::moneyHeaderQuery(w->MasterTable) : stockQuery;
        ASSERT_FALSE(q.columns.isEmpty()) << w->MasterTable.toStdString();
        // The window's master print statement is exactly the header query's print statement for
        // this number.
        EXPECT_EQ(b.master.sql, q.print(number).sql);
        data::DataSet slip;
        slip.load(conn(), b.master.sql, b.master.values);
        // The slip query finds exactly one header row.
        ASSERT_EQ(slip.recordCount(), 1) << number.toStdString();
        data::DataSet listed;
        // The list query, narrowed to this bill by its key.
        listed.load(
            conn(),
            q.listHead() + QStringLiteral("a.") + q.key + QStringLiteral(" = ?") + q.listTail(),
            {number});
        // q.lines is joined after the master alias a, so the count is of this bill's joined line
        // rows.
        const bool hasLines =
            conn()
                .scalar(QStringLiteral("select count(*) from ") + q.master + QStringLiteral(" a ") +
                            q.lines + QStringLiteral(" where a.") + q.key + QStringLiteral(" = ?"),
                        {number})
                .toInt() > 0;
        // A query that joins lines lists the bill only when it has lines. Without such a join,
        // every bill is listed once. Either way, no bill is listed twice.
        ASSERT_EQ(listed.recordCount(), q.lines.isEmpty() || hasLines ? 1 : 0)
            << number.toStdString();
        if (listed.isEmpty())
            continue;
        // A column without both a print name and a list name appears on only one side and is not
        // compared.
        for (const stock::HeaderColumn& c : q.columns) {
            if (c.printName.isEmpty() || c.listName.isEmpty())
                continue;
            EXPECT_EQ(slip.valueAt(0, slip.fieldIndex(c.printName)),
                      listed.valueAt(0, listed.fieldIndex(c.listName)))
                << number.toStdString() << " " << c.expression.toStdString();
            ++compared;
        }
        w->close();
    }
    EXPECT_GT(compared, 100);
}
