/*
 * Shared fixture for the storage-list tests. StorageList derives from the list base with its own
 * Storage query, report template, help topic and delete check, and it counts calls to the add and
 * edit hooks instead of opening edit dialogs. ListBaseTest opens a test account set, registers
 * FrmStorageData against the Storage table with a five-row layout, and inserts five storages, with
 * K05 marked as stopped. Tests call Open after SetUp, then read the list through Ids, Current and
 * Title, and drive it through ClickTitle, AltKey and Refuse. TearDown destroys the window before
 * it closes both data modules.
 */
#pragma once

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "forms/FrmFindData.h"
#include "forms/MDIBaseData.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "support/AltKey.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTest>

// A storage list built on the list base the way a concrete list is: its own SQL, template and
// delete check, and counters for the edit-dialog hooks.
class StorageList : public TMDIBaseData {
public:
    // The module code given to the base is the one SetUp registers in ModuleTable; with that row
    // deleted, the window finds no table code.
    StorageList() : TMDIBaseData(QStringLiteral("FrmStorageData")) {}

    // Counts of AddRecord and EditRecord calls, which show whether a command got past its right
    // check and reached the concrete list.
    int adds = 0;
    int edits = 0;
    // What CanDelete answers; false makes it show its own refusal before answering.
    bool deletable = true;
    // Open sets this right after construction and before showing the window; InitForm reads it to
    // add a limit of 1000 to the query and passes it on to OpenData.
    bool firstThousand = false;

protected:
    // Calls the base first, then opens the data with the Storage query in Id order, which is the
    // order the tests expect from Ids().
    void InitForm() override {
        TMDIBaseData::InitForm();
        OpenData(QStringLiteral("select * from Storage order by Id") +
                     (firstThousand ? QStringLiteral(" limit 1000") : QString()),
                 {}, firstThousand);
        // This is the template SetUp copies into the account set's Report folder; printing reports
        // a missing file when it is gone.
        ReportFile = QStringLiteral("StorageData.rmf");
        HelpTopic = QStringLiteral("ckzl.htm");
        // An empty list filter. Before any search, the printed rows are those this query read, so
        // with firstThousand only 1000 of 1105 rows print until a search reads them all.
        SetListFilter({});
    }
    // The delete command's own check. When it refuses, it shows its message itself, and the base
    // then asks nothing and deletes nothing.
    bool CanDelete() override {
        if (!deletable)
            ShowInfo(QStringLiteral("该仓库已被单据使用,不能删除！"));
        return deletable;
    }
    // These count instead of opening an edit dialog, so the tests see which commands got through.
    void AddRecord() override { ++adds; }
    void EditRecord() override { ++edits; }
};

// An account set with five storages and the storage list's layout: Id, Name (caption with a
// blank) and Remarks shown; the search offers Id, Name, Remarks (a category key) and IsStop.
class ListBaseTest : public ::testing::Test {
protected:
    // SetUp resets the account set so that each test starts from the same layout and rows.
    void SetUp() override {
        dir.openAccountSet(QStringLiteral("测试"));
        QDir().mkpath(dir.file(QStringLiteral("Report")));
        // ASSERT stops the test if the template cannot be copied, because the print tests depend
        // on it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(JXC_SOURCE_DIR "/resources/report/StorageData.rmf"),
                                dir.file(QStringLiteral("Report/StorageData.rmf"))));
        // The module and layout rows are deleted before they are inserted, so the inserts never
        // meet rows already in the account set.
        sys().exec(QStringLiteral("delete from ModuleTable where ModuleCode = 'FrmStorageData'"));
        sys().exec(QStringLiteral("delete from TableStructure where TableCode = 'Storage'"));
        sys().exec(
            QStringLiteral("insert into ModuleTable (ModuleCode, TableCode, IsMaster) "
                           "values ('FrmStorageData', 'Storage', 0)"));
        // The three rows with IsVisible 1 become the grid columns in TableOrder, with widths 80,
        // 150 and 120. The four with isshow 1 are what the search offers, so AutoId is in neither.
        sys().exec(QStringLiteral(
            "insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, "
            "TableOrder, IsVisible, IsKey, isshow, ColumnsType) values "
            "('Storage', 'Id', '仓库编号', 80, 1, 1, 1, 1, 'Edit'), "
            "('Storage', 'Name', '仓库 名称', 150, 2, 1, 0, 1, 'ComboBox'), "
            "('Storage', 'Remarks', '备注', 120, 3, 1, 0, 1, 'SpeedEdit'), "
            "('Storage', 'IsStop', '停用', 50, 4, 0, 0, 1, 'Edit'), "
            "('Storage', 'AutoId', '序号', 40, 5, 0, 0, 0, '')"));
        // The names carry a quote, a percent sign and an underscore, and they must come through
        // search, print and export as typed. K04 and K05 have empty Remarks.
        const QList<QStringList> rows = {
            {QStringLiteral("K01"), QStringLiteral("总仓"), QStringLiteral("0102")},
            {QStringLiteral("K02"), QStringLiteral("O'Brien仓"), QStringLiteral("010203")},
            {QStringLiteral("K03"), QStringLiteral("100%仓"), QStringLiteral("0103")},
            {QStringLiteral("K04"), QStringLiteral("A_B仓"), QString()},
            {QStringLiteral("K05"), QStringLiteral("AxB仓"), QString()}};
        for (const QStringList& r : rows)
            biz().exec(QStringLiteral("insert into Storage (Id, Name, Remarks) values (?, ?, ?)"),
                       {r[0], r[1], r[2]});
        // K05 is the only stopped storage.
        biz().exec(QStringLiteral("update Storage set IsStop = 1 where Id = 'K05'"));
        // A different current module name, so the tests can check that the window logs under its
        // own caption and not this one.
        Login().CurrentModuleName = QStringLiteral("别的模块");
    }
    // The window is destroyed while both data modules are still open; the modules are closed last.
    void TearDown() override {
        CategoryPicker() = nullptr;
        frm.reset();
        DMData().Close();
        DMSystem().Close();
    }

    // Each call makes a new window and drops any earlier one. Activating the window lets Alt
    // shortcuts and key clicks reach it.
    void Open(bool firstThousand = false) {
        frm = std::make_unique<StorageList>();
        frm->firstThousand = firstThousand;
        frm->show();
        QApplication::setActiveWindow(frm.get());
    }
    // A button's Alt shortcut, its click run.
    void AltKey(Qt::Key key) { pressAltKey(frm.get(), key); }
    const db::Connection& sys() { return DMSystem().SysConn(); }
    const db::Connection& biz() { return DMData().Conn(); }
    // The Ids of the rows the list shows, in order.
    QString Ids() {
        QStringList ids;
        for (int r = 0; r < frm->Data().recordCount(); ++r)
            ids << frm->Data().valueAt(r, QStringLiteral("Id")).toString();
        return ids.join(u',');
    }
    // The Id of the current row, which the delete and sort tests follow.
    QString Current() { return frm->Data().text(QStringLiteral("Id")); }
    // Writes one UserModule row for Admin with the named right's column set to the marker value;
    // the tests show that the command is then refused. Callers delete earlier rows first.
    void Refuse(const QString& right) {
        sys().exec(QStringLiteral("insert into UserModule (UseCode, ModuleId, ") + right +
                   QStringLiteral(") values ('Admin', 'FrmStorageData', 'ㄨ')"));
    }
    // Clicks the middle of a header section, computed from its viewport position and size, so the
    // click hits the section after widths or order have changed.
    void ClickTitle(int column) {
        QHeaderView* h = frm->DBGrid1->horizontalHeader();
        const QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                       h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    }
    // The caption as the grid column holds it, including any sort mark.
    QString Title(int column) { return frm->DBGrid1->columns()->item(column)->title()->caption(); }

    // The program directory that holds the account set, its databases and its Report folder.
    ProgramDir dir;
    // Records the message boxes shown and answers them with the answers queued beforehand.
    ui::ScriptedMessages messages;
    // Records the dialogs shown and runs on each one the callback queued with onNext.
    ui::ScriptedDialogs dialogs;
    std::unique_ptr<StorageList> frm;
};

// Types text into a widget key by key; any character, not only ASCII.
inline void Type(QWidget* w, const QString& text) {
    // Each character goes out as its own key event with Key_unknown and the character as its text,
    // so non-ASCII text arrives as typed input.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Saves a picture of the widget under $JXC_SHOTS when it is set.
inline void Shot(QWidget* w, const QString& name) {
    if (qEnvironmentVariableIsSet("JXC_SHOTS"))
        w->grab().save(qEnvironmentVariable("JXC_SHOTS") + u'/' + name + QStringLiteral(".png"));
}
