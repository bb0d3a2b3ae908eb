#include "PrintSupport.h"
#include "app/base/ReportTemplates.h"
#include "platform/print/ReportTemplate.h"
#include "support/ProgramDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class ReportTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试"));
        conn = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        CopyShippedTemplates(dir.path());
        templates = std::make_unique<ReportTemplates>(*conn, dir.file(QStringLiteral("Report")));
    }

    QString Report(const QString& name) const { return dir.file(QStringLiteral("Report/") + name); }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Write(const QString& path, const QByteArray& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QStringList Codes(const QString& cls) const {
        QStringList out;
        for (const ReportTemplateRow& r : templates->List(cls))
            out << QStringLiteral("%1:%2").arg(r.OrderId).arg(r.ReportCode);
        return out;
    }

    ProgramDir dir;
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<ReportTemplates> templates;
};

}  // namespace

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
        EXPECT_TRUE(t.load(templates->PrintFile(rows[0]), &error)) << c << error.toStdString();
    }
    for (const char* list : {"GoodsData", "SupplierData", "ClientData", "StorageData",
                             "DepartData", "OperationerData"}) {
        print::ReportTemplate t;
        QString error;
        EXPECT_TRUE(t.load(Report(QString::fromLatin1(list) + QStringLiteral(".rmf")), &error))
            << list << error.toStdString();
        EXPECT_EQ(t.dataset, QStringLiteral("RPrint"));
    }
}

TEST_F(ReportTemplatesTest, AddRenameAndDesignFromTheClassTemplate) {
    const ReportTemplateRow added = templates->Add(QStringLiteral("GoodsIn"), QStringLiteral("简易"));
    EXPECT_EQ(added.OrderId, 2);
    EXPECT_EQ(added.ReportCode, QStringLiteral("GoodsIn2"));
    EXPECT_EQ(Codes(QStringLiteral("GoodsIn")),
              (QStringList{QStringLiteral("1:GoodsIn1"), QStringLiteral("2:GoodsIn2")}));
    EXPECT_FALSE(QFile::exists(Report(QStringLiteral("GoodsIn2.rmf"))));

    // The first design starts from a copy of the class template, which stays as it is.
    const QByteArray start = Read(Report(QStringLiteral("GoodsIn.rmf")));
    const QString file = templates->PrepareDesign(added);
    EXPECT_EQ(file, Report(QStringLiteral("GoodsIn2.rmf")));
    EXPECT_EQ(Read(file), start);
    Write(file, start + "\n");
    EXPECT_EQ(templates->PrepareDesign(added), file);  // an existing file is not copied over
    EXPECT_EQ(Read(file), start + "\n");
    EXPECT_EQ(Read(Report(QStringLiteral("GoodsIn.rmf"))), start);
    EXPECT_EQ(templates->PrintFile(added), file);

    templates->Rename(QStringLiteral("GoodsIn"), QStringLiteral("GoodsIn2"), QStringLiteral("带条码"));
    EXPECT_EQ(templates->List(QStringLiteral("GoodsIn"))[1].ReportName, QStringLiteral("带条码"));
    EXPECT_EQ(templates->List(QStringLiteral("GoodsOut")).size(), 1);

    // A class the installation has no rows for starts at 1.
    const ReportTemplateRow fresh = templates->Add(QStringLiteral("NewKind"), QStringLiteral("x"));
    EXPECT_EQ(fresh.OrderId, 1);
    EXPECT_EQ(fresh.ReportCode, QStringLiteral("NewKind1"));
}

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

    EXPECT_EQ(templates->Delete(QStringLiteral("GoodsIn"), QStringLiteral("GoodsIn1")),
              ReportTemplates::DeleteResult::FirstTemplate);
    EXPECT_TRUE(QFile::exists(Report(QStringLiteral("GoodsIn1.rmf"))));
    EXPECT_EQ(templates->Delete(QStringLiteral("GoodsIn"), QStringLiteral("GoodsIn9")),
              ReportTemplates::DeleteResult::NotFound);
    EXPECT_EQ(templates->Delete(QStringLiteral("GoodsOut"), QStringLiteral("GoodsIn3")),
              ReportTemplates::DeleteResult::NotFound);
    EXPECT_TRUE(QFile::exists(Report(QStringLiteral("GoodsIn3.rmf"))));
}

TEST_F(ReportTemplatesTest, DeleteNeverRemovesAnotherTemplatesFile) {
    // Rows carried over from older data: one in GoodsOut whose code is a GoodsOut-like name,
    // one whose code names the GoodsIn class's starting template.
    conn->exec(QStringLiteral("insert into Reportbill (OrderId, ReportName, ReportClass, "
                              "ReportCode) values (2, 'old', 'GoodsIn', 'GoodsOut2'), "
                              "(2, 'odd', 'GoodsOut', 'GoodsIn')"));
    Write(Report(QStringLiteral("GoodsOut2.rmf")), "{}");
    // Adding to GoodsOut skips the code another class's template already uses.
    const ReportTemplateRow added = templates->Add(QStringLiteral("GoodsOut"), QStringLiteral("新"));
    EXPECT_EQ(added.ReportCode, QStringLiteral("GoodsOut3"));
    EXPECT_EQ(added.OrderId, 3);
    Write(Report(QStringLiteral("GoodsOut3.rmf")), "{}");
    EXPECT_EQ(templates->Delete(QStringLiteral("GoodsOut"), QStringLiteral("GoodsOut3")),
              ReportTemplates::DeleteResult::Deleted);
    EXPECT_FALSE(QFile::exists(Report(QStringLiteral("GoodsOut3.rmf"))));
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

TEST_F(ReportTemplatesTest, NamesThatAreNoPlainFileNamesAreRefused) {
    EXPECT_THROW(templates->Add(QStringLiteral("../Data"), QStringLiteral("x")), db::DbError);
    EXPECT_THROW(templates->FileOf(QStringLiteral("a/b")), db::DbError);
    EXPECT_THROW(templates->ClassFile(QString()), db::DbError);
    EXPECT_TRUE(templates->List(QStringLiteral("../Data")).isEmpty());
}
