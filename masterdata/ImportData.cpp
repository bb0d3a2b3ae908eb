/*
 * Imports rows of a tabular data set into Goods, Supplier, Client or Operationer through a field
 * map and each table's own record-editing rules, all in one transaction. The importmap helpers
 * build a default map from a grid's columns, name a map's template file and bind unbound fields to
 * source columns by name or caption. ImportRunner::run checks the table and the key field, then
 * builds one ImportPass and hands it each source row. importRow refuses duplicates, loads or
 * empties a one-row work set, fills and checks the fields, resolves category and supplier, and
 * saves. The work is committed only when no row failed, or when rows were written and the caller
 * accepts a partial import.
 */
#include "masterdata/ImportData.h"

#include "base/RecordEditor.h"
#include "masterdata/GoodsRecord.h"
#include "masterdata/OperationerRecord.h"
#include "masterdata/PartnerRecord.h"
#include "platform/data/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/office/KZImport.h"
#include "platform/office/SheetReaders.h"
#include "platform/office/TextTables.h"
#include "platform/text/KZUtils.h"
#include "platform/ui/MessageService.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <memory>

namespace importmap {

// Fields without a name and the two index columns are left out. Every other column becomes a map
// row with its caption, and the remaining three members are left empty.
ImportFieldMap defaults(const QList<QPair<QString, QString>>& columns) {
    ImportFieldMap map;
    for (const auto& [field, caption] : columns) {
        if (field.isEmpty() || IsInCommaList(QStringLiteral("ItemIndex,StockIndex"), field))
            continue;
        map.append({field, caption, {}, {}, {}});
    }
    return map;
}

QString templateFile(const QString& exeDir, const QString& window, const QString& grid) {
    // For example, exe dir "/app", window "Goods" and grid "List" give "/app/bmp/Goods-List".
    return QDir(exeDir).filePath(QStringLiteral("bmp/") + window + u'-' + grid);
}

// A row already bound to a source keeps it. An unbound row takes the first source field equal,
// ignoring case, to its field name or its non-empty caption. Two rows can end up bound to the same
// source field.
void matchSources(ImportFieldMap& map, const QStringList& sourceFields) {
    for (ImportMapRow& r : map) {
        if (!r.sourceField.isEmpty())
            continue;
        for (const QString& s : sourceFields)
            if (s.compare(r.fieldName, Qt::CaseInsensitive) == 0 ||
                (!r.caption.isEmpty() && s.compare(r.caption, Qt::CaseInsensitive) == 0)) {
                r.sourceField = s;
                break;
            }
    }
}

}  // namespace importmap

namespace {

// What the import must know of one table column to check a value before storing it.
struct ColumnInfo {
    QString name;
    bool number = false;
    bool date = false;
    int length = 0;  // 0: no limit
};

// SQLite's table_info gives the name in column 1 and the declared type in column 2. Results are
// keyed by lowercased name so map fields match without case. "text(40)" gives length 40, while
// "varchar(40)" gets no limit, because only types starting with "text" are limited. A column is a
// date if its type starts with "date" or it is one of the three named columns.
QHash<QString, ColumnInfo> columnsOf(const db::Connection& conn, const QString& table) {
    QHash<QString, ColumnInfo> out;
    static const QRegularExpression kLength(QStringLiteral("\\((\\d+)\\)"));
    QSqlQuery q = conn.exec(QStringLiteral("pragma table_info(") + table + u')');
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(1).toString();
        const QString type = q.value(2).toString().toLower();
        c.number =
            type.startsWith(u"real") || type.startsWith(u"integer") || type.startsWith(u"numeric");
        c.date = IsInCommaList(QStringLiteral("FirstDate,InDate,ContractDate"), c.name) ||
                 type.startsWith(u"date");
        const QRegularExpressionMatch m = kLength.match(type);
        if (type.startsWith(u"text") && m.hasMatch())
            c.length = m.captured(1).toInt();
        out.insert(c.name.toLower(), c);
    }
    return out;
}

// The edit rules show their refusal as a message box; during an import it is kept as the
// row's reason instead.
class CollectedMessages : public ui::MessageService {
public:
    // Installs itself as the message service for its lifetime and puts the previous one back when
    // destroyed. Instances must therefore end in the reverse order they began, as a stack object
    // in saveRow does.
    CollectedMessages() : m_previous(&MessageService::instance()) { setInstance(this); }
    ~CollectedMessages() override { setInstance(m_previous); }
    CollectedMessages(const CollectedMessages&) = delete;
    CollectedMessages& operator=(const CollectedMessages&) = delete;
    // Every question gets its default button without being shown. Only the last text is kept.
    int ask(const ui::MessageRequest& request) override {
        last = request.text;
        return request.defaultButton;
    }
    QString last;

private:
    MessageService* m_previous;
};

// The key of a code in a nocase column: SQLite folds ASCII letters only.
QString nocaseKey(const QString& code) {
    // For example, "ÄB" becomes "Äb": only code units below 128 are lowered. This matches what the
    // stored codes compare equal to.
    QString key = code;
    for (QChar& c : key)
        if (c.unicode() < 128)
            c = c.toLower();
    return key;
}

// Code -> name of a small look-up table, keyed as nocaseKey.
QHash<QString, QString> namesByCode(const db::Connection& conn, const QString& sql) {
    QHash<QString, QString> out;
    QSqlQuery q = conn.exec(sql);
    while (q.next())
        out.insert(nocaseKey(q.value(0).toString()), q.value(1).toString());
    return out;
}

// A spreadsheet day number (day 0 is 1899-12-30) or a yyyy-MM-dd text; empty when neither.
QString dateText(const QString& v) {
    bool ok = false;
    const double days = v.toDouble(&ok);
    // Only whole day numbers from 1 up to the last day of year 9999 pass. For example, 45000.5 is
    // not whole and falls through to the text check, where it fails.
    if (ok && std::isfinite(days) && days == std::floor(days) && days > 0 && days < 2958466)
        return QDate(1899, 12, 30)
            .addDays(static_cast<qint64>(days))
            .toString(QStringLiteral("yyyy-MM-dd"));
    const QDate d = QDate::fromString(v.left(10), QStringLiteral("yyyy-MM-dd"));
    // The first ten characters must form a valid yyyy-MM-dd date, followed by nothing or by a
    // space (as before a time). A "T" or any other character after the date yields empty.
    return d.isValid() && (v.size() == 10 || v.at(10) == u' ')
               ? d.toString(QStringLiteral("yyyy-MM-dd"))
               : QString();
}

// The table's dialog rules over the one-row data set.
struct Rules {
    // The owning pointer to the rules. goods and partner are non-owning typed views into it; at
    // most one is set, and neither is set for Operationer, whose sortTable stays empty.
    std::unique_ptr<MasterRecord> record;
    GoodsRecord* goods = nullptr;
    PartnerRecord* partner = nullptr;
    QString sortTable;
};

// Goods and Operationer are matched without case. Any other name is treated as a partner: Supplier
// gets the supplier kind and its sort table, every other name the client kind.
Rules rulesFor(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor,
               const QString& table) {
    Rules r;
    if (table.compare(u"Goods", Qt::CaseInsensitive) == 0) {
        auto g = std::make_unique<GoodsRecord>(conn, rows, editor);
        r.goods = g.get();
        r.record = std::move(g);
        r.sortTable = QStringLiteral("GoodsSort");
    } else if (table.compare(u"Operationer", Qt::CaseInsensitive) == 0) {
        r.record = std::make_unique<OperationerRecord>(conn, rows, editor);
    } else {
        const bool supplier = table.compare(u"Supplier", Qt::CaseInsensitive) == 0;
        auto p = std::make_unique<PartnerRecord>(
            conn, rows, editor,
            supplier ? PartnerRecord::Kind::Supplier : PartnerRecord::Kind::Client);
        r.partner = p.get();
        r.record = std::move(p);
        r.sortTable = supplier ? QStringLiteral("SupplierSort") : QStringLiteral("ClientSort");
    }
    return r;
}

// One import: the look-ups read once, then each source row checked and written through the
// table's record rules. Every step that refuses a row notes it in the outcome and returns false.
class ImportPass {
public:
    // The members are initialised in declaration order. m_work must exist before m_editor and
    // m_rules, which bind to it, and m_key before m_keyIndex, its position in the map. run only
    // builds a pass after hasKey found an Id row, so m_key is never null here.
    ImportPass(const db::Connection& conn, const QString& table, const data::DataSet& source,
               const ImportFieldMap& map, ImportOutcome& out)
        : m_conn(conn),
          m_table(table),
          m_source(source),
          m_map(map),
          m_out(out),
          m_columns(columnsOf(conn, table)),
          m_editor(conn, m_work, table),
          m_rules(rulesFor(conn, m_work, m_editor, table)),
          m_key(rowFor(QStringLiteral("Id"))),
          m_name(rowFor(QStringLiteral("Name"))),
          m_sortName(rowFor(QStringLiteral("SortName"))),
          m_keyIndex(static_cast<int>(m_key - map.data())) {
        m_editor.keepInsert(true);  // no schema change inside the import's transaction
        // The empty work set is loaded first, since lookUpOnce hands the record a callback and
        // placeColumns reads the table's columns.
        emptyRows();
        lookUpOnce();
        placeColumns();
    }

    void importRow(int row, bool overwrite) {
        // The row number is 1-based and stamped on every failure this row records.
        m_number = row + 1;
        const QString code = valueOf(row, m_keyIndex).trimmed();
        if (!code.isEmpty()) {
            // A code is remembered before the row is checked, so a later copy is refused even when
            // the first copy failed or was skipped. For example, rows 2 and 5 both "A01": row 5
            // fails, naming row 2.
            const auto previous = m_seen.constFind(code.toLower());
            if (previous != m_seen.constEnd()) {
                fail(columnOf(m_key),
                     QStringLiteral("编码%1与第%2行重复").arg(code).arg(*previous));
                return;
            }
            m_seen.insert(code.toLower(), m_number);
        }
        // A blank code counts as a new row; the record rules decide what happens to it.
        const bool exists = !code.isEmpty() && m_existing.contains(nocaseKey(code));
        // A skipped row counts neither as written nor as a failure.
        if (exists && !overwrite) {
            ++m_out.skipped;
            return;
        }
        startRow(code, exists);
        // Fields go first so that SortCode and Supplier are in the work row when category and
        // supplier are resolved. The chain stops at the first refusal, and cancel drops the
        // partial edit.
        if (!setFields(row, code, exists) || !setCategory(row) || !setSupplier()) {
            m_work.cancel();
            return;
        }
        saveRow(code, exists);
    }

private:
    const ImportMapRow* rowFor(const QString& field) const {
        for (const ImportMapRow& r : m_map)
            if (r.fieldName.compare(field, Qt::CaseInsensitive) == 0)
                return &r;
        return nullptr;
    }

    // The column named in a failure is the source header, else the caption, else the field name.
    // With no map row, it is the field name passed in.
    QString columnOf(const ImportMapRow* r, const QString& field = {}) const {
        if (!r)
            r = rowFor(field);
        return !r                          ? field
               : !r->sourceField.isEmpty() ? r->sourceField
               : !r->caption.isEmpty()     ? r->caption
                                           : r->fieldName;
    }

    void fail(const QString& column, const QString& reason) {
        m_out.failures.append({m_number, column, reason});
    }

    // Numeric table columns are marked Double in the work set. This runs after each load of it.
    void typeNumbers() {
        for (int f = 0; f < m_work.fieldCount(); ++f) {
            const ColumnInfo c = m_columns.value(m_work.field(f).name.toLower());
            if (c.number)
                m_work.field(f).type = QMetaType::Double;
        }
    }

    // A new row starts in an empty data set of the table's fields.
    void emptyRows() {
        // "where 0" returns no rows but still gives the table's columns.
        m_work.load(m_conn,
                    QStringLiteral("select * from ") + m_table + QStringLiteral(" where 0"));
        typeNumbers();
    }

    // Looked up once: the table's codes and the category and supplier names. The keys compare
    // as the tables' nocase columns do.
    void lookUpOnce() {
        QSqlQuery q = m_conn.exec(QStringLiteral("select Id from ") + m_table);
        while (q.next())
            m_existing.insert(nocaseKey(q.value(0).toString()));
        // The lambda holds this pass, so the record must not outlive it. Because saveRow adds each
        // new code to m_existing, the rule also sees codes inserted earlier in the same import.
        m_rules.record->codeInUse = [this](const QString& c) {
            return m_existing.contains(nocaseKey(c));
        };
        if (!m_rules.sortTable.isEmpty())
            m_categories = namesByCode(m_conn, QStringLiteral("select sKey, SortName from ") +
                                                   m_conn.checkedTable(m_rules.sortTable));
        if (m_rules.goods)
            m_suppliers = namesByCode(m_conn, QStringLiteral("select Id, Name from Supplier"));

        // A category named in the file (rather than coded) is found by its name.
        for (auto it = m_categories.cbegin(); it != m_categories.cend(); ++it)
            m_categoryCodes[it.value().trimmed()] << it.key();
        // Category names are read from the file only when SortName is bound to a source column and
        // the table has categories.
        m_sortNameSource =
            m_sortName && !m_sortName->sourceField.isEmpty() && !m_rules.sortTable.isEmpty()
                ? m_source.fieldIndex(m_sortName->sourceField)
                : -1;
        const ImportMapRow* sortCode = rowFor(QStringLiteral("SortCode"));
        // True when SortCode is bound to a source or has a non-blank default, so a code in the
        // work row came from the file.
        m_codeFromFile = sortCode && (!sortCode->sourceField.isEmpty() ||
                                      !sortCode->defaultValue.trimmed().isEmpty());
    }

    // Each map row's source field and target column.
    void placeColumns() {
        // m_sourceIndex and m_target run parallel to the map, index for index. A target is null
        // for a field the table lacks and for AutoId, so those fields are never written.
        for (const ImportMapRow& r : m_map) {
            // The category name always comes from its table, never from the file.
            const bool fromFile = !r.sourceField.isEmpty() &&
                                  r.fieldName.compare(u"SortName", Qt::CaseInsensitive) != 0;
            m_sourceIndex << (fromFile ? m_source.fieldIndex(r.sourceField) : -1);
            const auto it = m_columns.constFind(r.fieldName.toLower());
            m_target << (it == m_columns.constEnd() || it->name.compare(u"AutoId") == 0 ? nullptr
                                                                                        : &*it);
        }
    }

    // The source value is trimmed and prefixed with the pre-value; only a blank result takes the
    // default. For example, pre-value "G" with source " 12 " gives "G12", while an empty source
    // gives "G", not the default.
    QString valueOf(int row, int i) const {
        const ImportMapRow& m = m_map[i];
        QString v;
        if (m_sourceIndex[i] >= 0)
            v = m_source.valueAt(row, m_sourceIndex[i]).toString().trimmed();
        v = m.preValue + v;
        if (v.trimmed().isEmpty())
            v = m.defaultValue;
        return v;
    }

    void startRow(const QString& code, bool exists) {
        if (exists) {
            // When several rows share the code, "order by AutoId limit 1" edits the first. The
            // look-ups are loaded so that an overwrite starts from the stored category and
            // supplier.
            m_work.load(m_conn,
                        QStringLiteral("select * from ") + m_table +
                            QStringLiteral(" where Id = ? order by AutoId limit 1"),
                        {code});
            typeNumbers();
            m_rules.record->begin(RecordEditor::EditMode);
            if (m_rules.goods)
                m_rules.goods->loadLookUps();
            if (m_rules.partner)
                m_rules.partner->loadCategory();
        } else {
            // The empty set is reloaded only when a previous row left data in it. Category and
            // supplier are cleared so that nothing carries over from the row before.
            if (!m_work.isEmpty())
                emptyRows();
            m_rules.record->begin(RecordEditor::AddMode);
            if (m_rules.goods)
                m_rules.goods->category = m_rules.goods->supplier = {};
            if (m_rules.partner)
                m_rules.partner->category = {};
        }
    }

    // The row's mapped values into the work row, each checked for its column's kind.
    bool setFields(int row, const QString& code, bool exists) {
        for (int i = 0; i < m_map.size(); ++i) {
            const ColumnInfo* c = m_target[i];
            // An overwritten row keeps its code as stored (codes compare without case).
            if (!c || (i == m_keyIndex && exists))
                continue;
            const QString v = i == m_keyIndex ? code : valueOf(row, i);
            if (v.trimmed().isEmpty())
                continue;
            if (!setField(*c, columnOf(&m_map[i]), v, i == m_keyIndex))
                return false;
        }
        return true;
    }

    bool setField(const ColumnInfo& c, const QString& column, const QString& v, bool isKey) {
        // A NUL would cut the stored text short where it is shown; other control characters
        // are no part of master data either (tabs and line ends may be).
        const auto control = std::find_if(v.cbegin(), v.cend(), [](QChar ch) {
            // The reported position is 1-based and the code decimal. For example, "AB" followed by
            // the character with code 1 reports character 3, code 1.
            return ch.unicode() < 0x20 && ch != u'\t' && ch != u'\n' && ch != u'\r';
        });
        if (control != v.cend()) {
            fail(column, QStringLiteral("含有控制字符（第%1个字符，代码%2）")
                             .arg(control - v.cbegin() + 1)
                             .arg(control->unicode()));
            return false;
        }
        if (c.date) {
            const QString d = dateText(v.trimmed());
            if (d.isEmpty()) {
                fail(column, QStringLiteral("%1不是日期").arg(v));
                return false;
            }
            m_work.setValue(c.name, d);
        } else if (c.number) {
            bool ok = false;
            // The C locale reads a decimal point the same way whatever the system locale is.
            // Values beyond ±1e15, infinities and NaN are refused.
            const double n = QLocale::c().toDouble(v.trimmed(), &ok);
            if (!ok || !std::isfinite(n) || std::fabs(n) > 1e15) {
                fail(column, QStringLiteral("%1不是有效的数字").arg(v));
                return false;
            }
            m_work.setValue(c.name, n);
        } else {
            // The code's length is the record rules' own check, with their message.
            if (!isKey && c.length > 0 && v.size() > c.length) {
                fail(column, QStringLiteral("超过%1个字符").arg(c.length));
                return false;
            }
            m_work.setValue(c.name, v);
        }
        return true;
    }

    // The category by its code or by the name the file gives, checked against its table.
    bool setCategory(int row) {
        if (m_rules.sortTable.isEmpty())
            return true;
        QString sort = m_work.text(QStringLiteral("SortCode")).trimmed();
        QString named = m_sortNameSource >= 0
                            ? m_source.valueAt(row, m_sortNameSource).toString().trimmed()
                            : QString();
        if (!named.isEmpty())
            named = QString(m_sortName->preValue + named).trimmed();
        bool bad = false;
        // A name from the file picks the code when there is no code, or when the code did not come
        // from the file (such as the one stored on an overwritten row). The name must match
        // exactly one category.
        if (!named.isEmpty() && (sort.isEmpty() || !m_codeFromFile)) {
            const QStringList codes = m_categoryCodes.value(named);
            if (codes.size() == 1) {
                sort = codes.first();
            } else {
                fail(columnOf(m_sortName), codes.isEmpty()
                                               ? QStringLiteral("类别%1不存在").arg(named)
                                               : QStringLiteral("有%1个类别叫%2，请用类别编码导入")
                                                     .arg(codes.size())
                                                     .arg(named));
                bad = true;
            }
        }
        LookUp category;
        if (!bad && !sort.isEmpty()) {
            const auto found = m_categories.constFind(nocaseKey(sort));
            if (found == m_categories.constEnd()) {
                fail(columnOf(nullptr, QStringLiteral("SortCode")),
                     QStringLiteral("类别编码%1不存在").arg(sort));
                bad = true;
            } else if (!named.isEmpty() && named != found->trimmed()) {
                fail(columnOf(m_sortName),
                     QStringLiteral("类别%1与类别编码%2(%3)不符").arg(named, sort, *found));
                bad = true;
            } else {
                category = {sort, *found};
            }
        }
        // On a refusal or a blank code, the category is set empty, clearing any stored one.
        if (m_rules.goods)
            m_rules.goods->category = category;
        if (m_rules.partner)
            m_rules.partner->category = category;
        return !bad;
    }

    bool setSupplier() {
        if (!m_rules.goods)
            return true;
        const QString supplier = m_work.text(QStringLiteral("Supplier")).trimmed();
        // Cleared first so that a refused or blank supplier leaves none on the record.
        m_rules.goods->supplier = {};
        if (supplier.isEmpty())
            return true;
        const auto found = m_suppliers.constFind(nocaseKey(supplier));
        if (found == m_suppliers.constEnd()) {
            fail(columnOf(nullptr, QStringLiteral("Supplier")),
                 QStringLiteral("供应商%1不存在").arg(supplier));
            return false;
        }
        m_rules.goods->supplier = {supplier, *found};
        return true;
    }

    void saveRow(const QString& code, bool exists) {
        // Any refusal text raised by save or check lands in messages.last; the previous message
        // service returns when this function leaves.
        CollectedMessages messages;
        // A new row that passes the dialog's checks is written without a savepoint of its own:
        // the checks leave no expected refusal to the database, and an unexpected error ends the
        // whole import. A changed row keeps the dialog's save.
        const bool refused = exists ? !m_rules.record->save() : !m_rules.record->check();
        if (refused) {
            const bool noName = m_work.text(QStringLiteral("Name")).trimmed().isEmpty();
            // A blank name with a given code is blamed on the Name column; every other refusal on
            // the code column.
            fail(noName && !code.isEmpty() ? columnOf(m_name) : columnOf(m_key),
                 messages.last.isEmpty() ? QStringLiteral("存盘失败！") : messages.last);
            m_work.cancel();
            return;
        }
        if (!exists) {
            try {
                m_editor.write();
                // Added after the write so that the codeInUse rule and later rows see the new
                // code.
                m_existing.insert(nocaseKey(code));
            } catch (const db::DbError& e) {
                // Rethrown with the row number. run catches it, and since nothing is committed, no
                // row of the import is kept.
                throw db::DbError(QStringLiteral("第%1行存盘失败，没有导入任何记录：%2")
                                      .arg(m_number)
                                      .arg(e.message()));
            }
            m_work.cancel();
        }
        ++(exists ? m_out.updated : m_out.inserted);
    }

    const db::Connection& m_conn;
    const QString m_table;
    const data::DataSet& m_source;
    const ImportFieldMap& m_map;
    ImportOutcome& m_out;
    const QHash<QString, ColumnInfo> m_columns;
    data::DataSet m_work;
    RecordEditor m_editor;
    Rules m_rules;
    const ImportMapRow* m_key;
    const ImportMapRow* m_name;
    const ImportMapRow* m_sortName;
    const int m_keyIndex;
    QSet<QString> m_existing;
    QHash<QString, QString> m_categories;
    QHash<QString, QString> m_suppliers;
    QHash<QString, QStringList> m_categoryCodes;
    int m_sortNameSource = -1;
    bool m_codeFromFile = false;
    QList<int> m_sourceIndex;
    QList<const ColumnInfo*> m_target;
    QHash<QString, int> m_seen;
    int m_number = 0;
};

// Compares without case, as rowFor does, so the pass always finds the Id row.
bool hasKey(const ImportFieldMap& map) {
    return std::any_of(map.cbegin(), map.cend(), [](const ImportMapRow& r) {
        return r.fieldName.compare(u"Id", Qt::CaseInsensitive) == 0;
    });
}

}  // namespace

ImportRunner::ImportRunner(const db::Connection& conn, QString table)
    : m_conn(conn), m_table(std::move(table)) {}

bool ImportRunner::isTarget(const QString& table) {
    return IsInCommaList(QStringLiteral("Goods,Supplier,Client,Operationer"), table);
}

ImportOutcome ImportRunner::run(const data::DataSet& source, const ImportFieldMap& map,
                                bool overwrite) {
    ImportOutcome out;
    if (!isTarget(m_table)) {
        out.error = QStringLiteral("不能导入到表%1。").arg(m_table);
        return out;
    }
    if (!hasKey(map)) {
        out.error = QStringLiteral("字段对照中没有编码字段，没有导入任何记录。");
        return out;
    }
    try {
        // The pass and its look-ups are built before the transaction begins, so those reads happen
        // outside it.
        ImportPass pass(m_conn, m_conn.checkedTable(m_table), source, map, out);
        db::Transaction tx(m_conn);
        const int count = source.recordCount();
        for (int row = 0; row < count; ++row) {
            // Progress is 1-based, given before each row, with the total row count.
            if (progress)
                progress(row + 1, count);
            pass.importRow(row, overwrite);
        }
        // Commits when no row failed, or when at least one row was written and the acceptGoodRows
        // callback agrees. Otherwise the transaction ends without a commit.
        if (out.failures.isEmpty() ||
            (out.inserted + out.updated > 0 && acceptGoodRows && acceptGoodRows(out))) {
            tx.commit();
            out.committed = true;
        }
    } catch (const db::DbError& e) {
        // A database error from the pass's setup or from any row lands here, and the outcome
        // reports nothing committed.
        out.error = e.message();
        out.committed = false;
    }
    return out;
}
