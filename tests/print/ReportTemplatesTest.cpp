/*
 * Tests ReportTemplates, which keeps a numbered list of print templates per bill class in the
 * account set's Reportbill table and maps each row to an .rmf file in the Report folder. The
 * fixture adds an account set, opens its database, copies the shipped templates in and builds
 * ReportTemplates on that connection and folder. Tests cover the starting rows, adding, renaming
 * and first-design copies, deletion with renumbering and file removal, refusal of names that are
 * not plain file names, printing each starting template to PDF, and restoring damaged templates
 * from the copy inside the program.
 */
#include "PrintSupport.h"
#include "base/ReportPrint.h"
#include "base/ReportTemplates.h"
#include "platform/db/Connection.h"
#include "platform/print/ReportTemplate.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Google Test makes a new fixture, and so a new ProgramDir, for each test, so changes to rows or
// files do not carry from one test to the next.
class ReportTemplatesTest : public ::testing::Test {
protected:
    // The steps depend on one another: the database is opened inside the account set just added,
    // and the shipped templates are copied before ReportTemplates is built, so every test starts
    // with them present.
    void SetUp() override {
        dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试"));
        conn = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        CopyShippedTemplates(dir.path());
        templates = std::make_unique<ReportTemplates>(*conn, dir.file(QStringLiteral("Report")));
    }

    QString Report(const QString& name) const { return dir.file(QStringLiteral("Report/") + name); }
    // A file that cannot be opened reads as empty, so a check on a missing file compares against
    // an empty array.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failed ASSERT here returns only from this helper, not from the calling test.
    static void Write(const QString& path, const QByteArray& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // Formats each row as OrderId:ReportCode in List order, so one comparison checks numbering,
    // codes and order together.
    QStringList Codes(const QString& cls) const {
        QStringList out;
        for (const ReportTemplateRow& r : templates->List(cls))
            out << QStringLiteral("%1:%2").arg(r.OrderId).arg(r.ReportCode);
        return out;
    }

    // Members are destroyed in reverse order: templates, which holds a reference to *conn, goes
    // first, then the connection, then the directory.
    ProgramDir dir;
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<ReportTemplates> templates;
};

}  // namespace

// Each of the 18 bill classes starts with exactly one row, numbered 1 and coded as the class name
// plus 1. With no own file designed, printing falls back to the class file, which must load.
TEST_F(ReportTemplatesTest, EveryBillKindStartsWithATemplateThatPrintsWithItsClassFile) {
    const char* classes[] = {"GoodsIn",      "GoodsOut",      "GoodsInT1",     "GoodsInT2",
                             "GoodsOutT1",   "GoodsOutT2",    "GoodsMove",     "GoodsCheck",
                             "GoodsOtherIn", "GoodsOtherOut", "GoodsChgPrice", "GoodsGet1",
                             "GoodsGet2",    "GoodsPay1",     "GoodsPay2",     "GoodsFare",
                             "GoodsInCome",  "GoodsOutCome"};
    for (const char* c : classes) {
        const QString cls = QString::fromLatin1(c);
        const QList<ReportTemplateRow> rows = templates->List(cls);
        ASSERT_EQ(rows.size(), 1) << c;
        EXPECT_EQ(rows[0].OrderId, 1);
        EXPECT_EQ(rows[0].ReportCode, cls + u'1');
        EXPECT_FALSE(rows[0].ReportName.isEmpty());
        // Never designed: the class's starting template is the one printed.
        EXPECT_EQ(templates->PrintFile(rows[0]), Report(cls + QStringLiteral(".rmf")));
        print::ReportTemplate t;
        QString error;
        // Any load failure reason goes into the failure message.
        EXPECT_TRUE(t.load(templates->PrintFile(rows[0]), &error)) << c << error.toStdString();
    }
    // The list templates have no rows of their own; they load from the class file and read the
    // RPrint dataset.
    for (const char* list : {"GoodsData", "SupplierData", "ClientData", "StorageData", "DepartData",
                             "OperationerData"}) {
        print::ReportTemplate t;
        QString error;
        EXPECT_TRUE(t.load(Report(QString::fromLatin1(list) + QStringLiteral(".rmf")), &error))
            << list << error.toStdString();
        EXPECT_EQ(t.dataset, QStringLiteral("RPrint"));
    }
}

// Add takes the next OrderId and code but creates no file until a design is prepared.
TEST_F(ReportTemplatesTest, AddRenameAndDesignFromTheClassTemplate) {
    const ReportTemplateRow added =
        templates->Add(QStringLiteral("GoodsIn"), QStringLiteral("简易"));
    EXPECT_EQ(added.OrderId, 2);
    EXPECT_EQ(added.ReportCode, QStringLiteral("GoodsIn2"));
    EXPECT_EQ(Codes(QStringLiteral("GoodsIn")),
              (QStringList{QStringLiteral("1:GoodsIn1"), QStringLiteral("2:GoodsIn2")}));
    EXPECT_FALSE(QFile::exists(Report(QStringLiteral("GoodsIn2.rmf"))));

    // The first design starts from a copy of the class template, which stays as it is.
    const QByteArray start = Read(Report(QStringLiteral("GoodsIn.rmf")));
    // The first PrepareDesign copies the class file byte for byte to the row's own file and
    // returns that path.
    const QString file = templates->PrepareDesign(added);
    EXPECT_EQ(file, Report(QStringLiteral("GoodsIn2.rmf")));
    EXPECT_EQ(Read(file), start);
    // Appending a newline makes the own file differ from the class file, so the next lines can
    // tell whether it was copied over.
    Write(file, start + "\n");
    EXPECT_EQ(templates->PrepareDesign(added), file);  // an existing file is not copied over
    EXPECT_EQ(Read(file), start + "\n");
    EXPECT_EQ(Read(Report(QStringLiteral("GoodsIn.rmf"))), start);
    // Once the own file exists, printing uses it instead of the class file.
    EXPECT_EQ(templates->PrintFile(added), file);

    // Rename finds the row by class and code, and the GoodsOut list is unchanged afterwards.
    templates->Rename(QStringLiteral("GoodsIn"), QStringLiteral("GoodsIn2"),
                      QStringLiteral("带条码"));
    EXPECT_EQ(templates->List(QStringLiteral("GoodsIn"))[1].ReportName, QStringLiteral("带条码"));
    EXPECT_EQ(templates->List(QStringLiteral("GoodsOut")).size(), 1);

    // A class the installation has no rows for starts at 1.
    const ReportTemplateRow fresh = templates->Add(QStringLiteral("NewKind"), QStringLiteral("x"));
    EXPECT_EQ(fresh.OrderId, 1);
    EXPECT_EQ(fresh.ReportCode, QStringLiteral("NewKind1"));
}

// Delete removes the row and its own file and closes the gap in OrderId, but the codes stay:
// GoodsIn3 moves to order 2.
TEST_F(ReportTemplatesTest, DeleteRenumbersKeepsCodesAndKeepsTheFirst) {
    templates->Add(QStringLiteral("GoodsIn"), QStringLiteral("二"));
    templates->Add(QStringLiteral("GoodsIn"), QStringLiteral("三"));
    for (const char* f : {"GoodsIn1.rmf", "GoodsIn2.rmf", "GoodsIn3.rmf"})
        Write(Report(QString::fromLatin1(f)), "{}");

    EXPECT_EQ(templates->Delete(QStringLiteral("GoodsIn"), QStringLiteral("GoodsIn2")),
              ReportTemplates::DeleteResult::Deleted);
    EXPECT_EQ(Codes(QStringLiteral("GoodsIn")),
              (QStringList{QStringLiteral("1:GoodsIn1"), QStringLiteral("2:GoodsIn3")}));
    EXPECT_FALSE(QFile::exists(Report(QStringLiteral("GoodsIn2.rmf"))));
    EXPECT_TRUE(QFile::exists(Report(QStringLiteral("GoodsIn3.rmf"))));

    // Three rows, the second deleted, one added: the new code is not the third's.
    const ReportTemplateRow added = templates->Add(QStringLiteral("GoodsIn"), QStringLiteral("四"));
    EXPECT_EQ(added.OrderId, 3);
    EXPECT_EQ(added.ReportCode, QStringLiteral("GoodsIn4"));
    EXPECT_EQ(templates->Delete(QStringLiteral("GoodsIn"), QStringLiteral("GoodsIn4")),
              ReportTemplates::DeleteResult::Deleted);
    EXPECT_TRUE(QFile::exists(Report(QStringLiteral("GoodsIn3.rmf"))));

    // The first template of a class is refused and its file kept. An unknown code, or a code from
    // another class, gives NotFound and touches no file.
    EXPECT_EQ(templates->Delete(QStringLiteral("GoodsIn"), QStringLiteral("GoodsIn1")),
              ReportTemplates::DeleteResult::FirstTemplate);
    EXPECT_TRUE(QFile::exists(Report(QStringLiteral("GoodsIn1.rmf"))));
    EXPECT_EQ(templates->Delete(QStringLiteral("GoodsIn"), QStringLiteral("GoodsIn9")),
              ReportTemplates::DeleteResult::NotFound);
    EXPECT_EQ(templates->Delete(QStringLiteral("GoodsOut"), QStringLiteral("GoodsIn3")),
              ReportTemplates::DeleteResult::NotFound);
    EXPECT_TRUE(QFile::exists(Report(QStringLiteral("GoodsIn3.rmf"))));
}

// Rows are inserted through SQL to get states that Add would not create.
TEST_F(ReportTemplatesTest, DeleteNeverRemovesAnotherTemplatesFile) {
    // Rows carried over from older data: one in GoodsOut whose code is a GoodsOut-like name,
    // one whose code names the GoodsIn class's starting template.
    conn->exec(
        QStringLiteral("insert into Reportbill (OrderId, ReportName, ReportClass, "
                       "ReportCode) values (2, 'old', 'GoodsIn', 'GoodsOut2'), "
                       "(2, 'odd', 'GoodsOut', 'GoodsIn')"));
    Write(Report(QStringLiteral("GoodsOut2.rmf")), "{}");
    // Adding to GoodsOut skips the code another class's template already uses.
    const ReportTemplateRow added =
        templates->Add(QStringLiteral("GoodsOut"), QStringLiteral("新"));
    EXPECT_EQ(added.ReportCode, QStringLiteral("GoodsOut3"));
    EXPECT_EQ(added.OrderId, 3);
    Write(Report(QStringLiteral("GoodsOut3.rmf")), "{}");
    EXPECT_EQ(templates->Delete(QStringLiteral("GoodsOut"), QStringLiteral("GoodsOut3")),
              ReportTemplates::DeleteResult::Deleted);
    EXPECT_FALSE(QFile::exists(Report(QStringLiteral("GoodsOut3.rmf"))));
    // Only the deleted row's own file goes; the other class's GoodsOut2.rmf stays.
    EXPECT_TRUE(QFile::exists(Report(QStringLiteral("GoodsOut2.rmf"))));

    // Deleting the row named after a class leaves that class's starting template.
    EXPECT_EQ(templates->Delete(QStringLiteral("GoodsOut"), QStringLiteral("GoodsIn")),
              ReportTemplates::DeleteResult::Deleted);
    EXPECT_TRUE(QFile::exists(Report(QStringLiteral("GoodsIn.rmf"))));

    // Two rows can never share a code, so never a file.
    EXPECT_THROW(conn->exec(QStringLiteral("insert into Reportbill (OrderId, ReportClass, "
                                           "ReportCode) values (5, 'GoodsOut', 'goodsin1')")),
                 db::DbError);
}

// The code contains path parts: Report/../Report/x.rmf would be the very x.rmf written here.
// Delete must still remove the row but leave that file.
TEST_F(ReportTemplatesTest, ARowWithAnUnsafeCodeIsDeletedWithoutTouchingAnyFile) {
    Write(Report(QStringLiteral("x.rmf")), "{}");
    conn->exec(
        QStringLiteral("insert into Reportbill (OrderId, ReportName, ReportClass, "
                       "ReportCode) values (2, 'bad', 'GoodsIn', '../Report/x')"));
    // Initialised so r holds a defined value even if Delete throws inside EXPECT_NO_THROW.
    ReportTemplates::DeleteResult r{};
    EXPECT_NO_THROW(
        r = templates->Delete(QStringLiteral("GoodsIn"), QStringLiteral("../Report/x")));
    EXPECT_EQ(r, ReportTemplates::DeleteResult::Deleted);
    // An invalid scalar means no row with that code remains.
    EXPECT_FALSE(conn->scalar(QStringLiteral("select 1 from Reportbill where ReportCode = ?"),
                              {QStringLiteral("../Report/x")})
                     .isValid());
    EXPECT_TRUE(QFile::exists(Report(QStringLiteral("x.rmf"))));
}

TEST_F(ReportTemplatesTest, NamesThatAreNoPlainFileNamesAreRefused) {
    // Add, FileOf and ClassFile throw on a class or code with path parts or an empty name, while
    // List simply finds no rows.
    EXPECT_THROW(templates->Add(QStringLiteral("../Data"), QStringLiteral("x")), db::DbError);
    EXPECT_THROW(templates->FileOf(QStringLiteral("a/b")), db::DbError);
    EXPECT_THROW(templates->ClassFile(QString()), db::DbError);
    EXPECT_TRUE(templates->List(QStringLiteral("../Data")).isEmpty());
}

namespace {

// The header columns each bill kind's print query offers (the captions are the templates'
// field names).
struct BillHeader {
    const char* cls;
    const char* columns;
};
// The captions double as the master dataset's column names, so each starting template finds every
// field it refers to.
const BillHeader billHeaders[] = {
    {"GoodsIn", "单号,录单日期,供应商,业务员,票号,付款额,付款帐号,总数量,总金额,操作员"},
    {"GoodsOut",
     "单号,录单日期,客户,业务员,票号,收款金额,收款帐号,收款期限,总数量,总金额,操作员,送货地址"},
    {"GoodsInT1", "单号,录单日期,供应商,业务员,票号,总数量,总金额,操作员,退货帐号,进货单号"},
    {"GoodsInT2", "单号,录单日期,供应商,业务员,票号,总数量,总金额,操作员,退货帐号,进货单号"},
    {"GoodsOutT1", "单号,录单日期,客户,业务员,票号,总数量,总金额,操作员,退货帐号,销售单号"},
    {"GoodsOutT2", "单号,录单日期,客户,业务员,票号,总数量,总金额,操作员,退货帐号,销售单号"},
    {"GoodsOtherIn", "单号,录单日期,入仓类型,票号,总数量,总金额,操作员,备注"},
    {"GoodsOtherOut", "单号,录单日期,出仓类型,票号,总数量,总金额,业务员,备注"},
    {"GoodsChgPrice", "单号,录单日期,总数量,总金额,操作员,备注"},
    {"GoodsMove", "单号,日期,总数量,总金额,操作员,经办人"},
    {"GoodsCheck", "单号,录单日期,帐面数量,实际数量,盈亏数量,盈亏金额,操作员,业务员"},
    {"GoodsGet1", "单号,录单日期,收款类型,总金额,收款帐号,客户,操作员,票号,经办人"},
    {"GoodsGet2", "单号,录单日期,收款类型,总金额,收款帐号,客户,操作员,票号"},
    {"GoodsPay1", "单号,录单日期,付款类型,总金额,付款帐号,供应商,操作员,票号,经办人"},
    {"GoodsPay2", "单号,录单日期,付款类型,总金额,付款帐号,供应商,操作员,票号"},
    {"GoodsFare", "单号,录单日期,总金额,付款帐号,经办人,操作员,票号,备注"},
    {"GoodsInCome", "单号,录单日期,总金额,收入帐号,经办人,操作员,票号,备注"},
    {"GoodsOutCome", "单号,录单日期,总金额,支出帐号,经办人,操作员,票号,备注"},
};

// Amount-like captions get the number 1234.5 in the test data; all others get date text.
bool IsAmount(const QString& column) {
    return column.startsWith(QStringLiteral("总")) || column.endsWith(QStringLiteral("金额")) ||
           column.endsWith(QStringLiteral("数量")) || column == u"付款额";
}

}  // namespace

// Each starting template is printed with its three datasets, registered under the names the
// templates refer to. The PDF text must show the company line and 1234.5 in capital form: 1234
// yuan and 5 jiao.
TEST_F(ReportTemplatesTest, StartingTemplatesPrintTheirBillsHeaderColumns) {
    auto title = MakeDataSet({QStringLiteral("CorpName"), QStringLiteral("ReportTitle")},
                             {{QStringLiteral("栖木商贸"), QString()}});
    auto lines = MakeDataSet({QStringLiteral("商品编码"), QStringLiteral("数量")},
                             {{QStringLiteral("G001"), 2.0}});
    // Holds the PDFs only while the test runs.
    QTemporaryDir out;
    for (const BillHeader& h : billHeaders) {
        const QStringList columns = QString::fromUtf8(h.columns).split(u',');
        QVariantList values;
        for (const QString& c : columns)
            values << (IsAmount(c) ? QVariant(1234.5) : QVariant(QStringLiteral("2026-03-05")));
        auto master = MakeDataSet(columns, {values});
        // The sources hold raw pointers from get(), so each dataset is declared before the report
        // that may read it.
        print::DataSources sources;
        sources.add(QStringLiteral("Rprintdlt"), lines.get());
        sources.add(QStringLiteral("RPrintmst"), master.get());
        sources.add(QStringLiteral("RTitle"), title.get());
        QString error;
        const QString cls = QString::fromLatin1(h.cls);
        auto report = MakeReport(Report(cls + QStringLiteral(".rmf")), sources, &error);
        ASSERT_NE(report, nullptr) << h.cls << error.toStdString();
        const QString pdf = out.filePath(cls + QStringLiteral(".pdf"));
        ASSERT_TRUE(report->writePdf(pdf, &error)) << error.toStdString();
        const QString text = PdfText(pdf);
        // No error mark in the text means every expression in the template evaluated.
        EXPECT_FALSE(text.contains(print::errorMark())) << h.cls << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("栖木商贸"))) << h.cls;
        EXPECT_TRUE(text.contains(QStringLiteral("壹仟贰佰叁拾肆元伍角"))) << h.cls;
    }
    // The list templates print every column of their dataset, whatever the captions.
    auto goods = MakeDataSet({QStringLiteral("商品编码"), QStringLiteral("商品 名称")},
                             {{QStringLiteral("G001"), QStringLiteral("螺丝")}});
    print::DataSources listSources;
    listSources.add(QStringLiteral("RPrint"), goods.get());
    for (const char* list : {"GoodsData", "SupplierData", "ClientData", "StorageData", "DepartData",
                             "OperationerData"}) {
        QString error;
        auto report = MakeReport(Report(QString::fromLatin1(list) + QStringLiteral(".rmf")),
                                 listSources, &error);
        ASSERT_NE(report, nullptr) << list << error.toStdString();
        const QString pdf = out.filePath(QString::fromLatin1(list) + QStringLiteral(".pdf"));
        ASSERT_TRUE(report->writePdf(pdf));
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("螺丝"))) << list;
        EXPECT_TRUE(text.contains(QStringLiteral("名称"))) << list;
        EXPECT_FALSE(text.contains(print::errorMark())) << list;
    }
}

// Putting the default back makes the template print again for real: the damaged files are kept
// aside, and a damaged starting template is written anew from the copy inside the program.
TEST_F(ReportTemplatesTest, RestoringTheDefaultPutsBackAReadableStartingTemplate) {
    // The shipped copy inside the program must match the resource file in the source tree.
    const QByteArray shipped = Read(ReportTemplates::ShippedFile(QStringLiteral("GoodsIn")));
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_EQ(shipped, Read(QStringLiteral(JXC_SOURCE_DIR "/resources/report/GoodsIn.rmf")));
    // Truncated JSON, an unterminated array, so loading must fail.
    const QByteArray broken = "{\"bands\": [";
    const QString own = Report(QStringLiteral("GoodsIn1.rmf"));
    const QString start = Report(QStringLiteral("GoodsIn.rmf"));
    // value(0) gives a default row instead of crashing if the list is empty; the ASSERT below
    // would then fail.
    const ReportTemplateRow row = templates->List(QStringLiteral("GoodsIn")).value(0);
    struct Case {
        const char* name;
        bool ownDamaged;    // the template's own file, designed and damaged since
        bool startDamaged;  // the class's starting template
        QStringList aside;  // the files kept aside, by their names before
    };
    const Case cases[] = {
        {"own damaged", true, false, {QStringLiteral("GoodsIn1.rmf")}},
        {"starting template damaged", false, true, {QStringLiteral("GoodsIn.rmf")}},
        {"both", true, true, {QStringLiteral("GoodsIn1.rmf"), QStringLiteral("GoodsIn.rmf")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without an own file and with the class file rewritten, so no case
        // depends on the one before it.
        QFile::remove(own);
        Write(start, c.startDamaged ? broken : shipped);
        if (c.ownDamaged)
            Write(own, broken);
        // The file that would print must be damaged first: the own file if it exists, or else the
        // class file.
        ASSERT_FALSE(ReportTemplates::Damage(templates->PrintFile(row)).isEmpty());
        // Returns the paths of the files set aside, own file first, then the class file, each
        // named with its old name plus a dot and more.
        const QStringList aside = templates->RestoreDefault(row);
        ASSERT_EQ(aside.size(), c.aside.size());
        for (int i = 0; i < aside.size(); ++i) {
            EXPECT_TRUE(QFileInfo(aside[i]).fileName().startsWith(c.aside[i] + u'.'));
            EXPECT_EQ(Read(aside[i]), broken);
            QFile::remove(aside[i]);
        }
        EXPECT_FALSE(QFile::exists(own));
        // Afterwards printing falls back to the class file, now holding the shipped content and
        // reporting no damage.
        EXPECT_EQ(templates->PrintFile(row), start);
        EXPECT_EQ(Read(start), shipped);
        EXPECT_EQ(ReportTemplates::Damage(start), QString());
        EXPECT_FALSE(ReportTemplates::RestoredText(aside).isEmpty());
    }

    // A class the program carries no copy of: nothing moves, and the message says what to do
    // with the file that is there.
    const ReportTemplateRow custom = templates->Add(QStringLiteral("NewKind"), QStringLiteral("x"));
    const QString customStart = Report(QStringLiteral("NewKind.rmf"));
    Write(customStart, broken);
    EXPECT_TRUE(ReportTemplates::ShippedFile(QStringLiteral("NewKind")).isEmpty());
    // A try block rather than EXPECT_THROW, so the message can be checked.
    try {
        templates->RestoreDefault(custom);
        ADD_FAILURE() << "restored without a copy";
    } catch (const db::DbError& e) {
        // The message names the class file by its path with native separators.
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(customStart)))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("安装程序")));
    }
    // Neither file was moved or set aside for the class with no shipped copy.
    EXPECT_EQ(Read(customStart), broken);
    EXPECT_EQ(
        QDir(dir.file(QStringLiteral("Report"))).entryList({QStringLiteral("*.bad")}, QDir::Files),
        QStringList());
}
