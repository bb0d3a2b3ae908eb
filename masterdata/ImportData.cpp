#include "masterdata/ImportData.h"

#include "components/controls/KZUtils.h"
#include "components/data/KZImport.h"
#include "forms/RecordEditor.h"
#include "masterdata/GoodsRecord.h"
#include "masterdata/OperationerRecord.h"
#include "masterdata/PartnerRecord.h"
#include "platform/data/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/office/SheetReaders.h"
#include "platform/office/TextTables.h"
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
    return QDir(exeDir).filePath(QStringLiteral("bmp/") + window + u'-' + grid);
}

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

struct ColumnInfo {
    QString name;
    bool number = false;
    bool date = false;
    int length = 0;  // 0: no limit
};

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
    CollectedMessages() : m_previous(&MessageService::instance()) { setInstance(this); }
    ~CollectedMessages() override { setInstance(m_previous); }
    CollectedMessages(const CollectedMessages&) = delete;
    CollectedMessages& operator=(const CollectedMessages&) = delete;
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
    if (ok && std::isfinite(days) && days == std::floor(days) && days > 0 && days < 2958466)
        return QDate(1899, 12, 30)
            .addDays(static_cast<qint64>(days))
            .toString(QStringLiteral("yyyy-MM-dd"));
    const QDate d = QDate::fromString(v.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() && (v.size() == 10 || v.at(10) == u' ')
               ? d.toString(QStringLiteral("yyyy-MM-dd"))
               : QString();
}

// The table's dialog rules over the one-row data set.
struct Rules {
    std::unique_ptr<MasterRecord> record;
    GoodsRecord* goods = nullptr;
    PartnerRecord* partner = nullptr;
    QString sortTable;
};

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
    const auto rowFor = [&map](const QString& field) -> const ImportMapRow* {
        for (const ImportMapRow& r : map)
            if (r.fieldName.compare(field, Qt::CaseInsensitive) == 0)
                return &r;
        return nullptr;
    };
    const ImportMapRow* key = rowFor(QStringLiteral("Id"));
    const ImportMapRow* name = rowFor(QStringLiteral("Name"));
    if (!key) {
        out.error = QStringLiteral("字段对照中没有编码字段，没有导入任何记录。");
        return out;
    }
    const auto columnOf = [&rowFor](const ImportMapRow* r, const QString& field = {}) {
        if (!r)
            r = rowFor(field);
        return !r                          ? field
               : !r->sourceField.isEmpty() ? r->sourceField
               : !r->caption.isEmpty()     ? r->caption
                                           : r->fieldName;
    };

    try {
        const QString table = m_conn.checkedTable(m_table);
        const QHash<QString, ColumnInfo> columns = columnsOf(m_conn, table);
        data::DataSet work;
        RecordEditor editor(m_conn, work, table);
        editor.keepInsert(true);  // no schema change inside the import's transaction
        Rules rules = rulesFor(m_conn, work, editor, table);
        const QString selectRow = QStringLiteral("select * from ") + table +
                                  QStringLiteral(" where Id = ? order by AutoId limit 1");
        const auto typeNumbers = [&work, &columns] {
            for (int f = 0; f < work.fieldCount(); ++f) {
                const ColumnInfo c = columns.value(work.field(f).name.toLower());
                if (c.number)
                    work.field(f).type = QMetaType::Double;
            }
        };
        // A new row starts in an empty data set of the table's fields.
        const auto emptyRows = [&] {
            work.load(m_conn,
                      QStringLiteral("select * from ") + table + QStringLiteral(" where 0"));
            typeNumbers();
        };
        emptyRows();

        // Looked up once: the table's codes and the category and supplier names. The keys
        // compare as the tables' nocase columns do.
        QSet<QString> existing;
        {
            QSqlQuery q = m_conn.exec(QStringLiteral("select Id from ") + table);
            while (q.next())
                existing.insert(nocaseKey(q.value(0).toString()));
        }
        rules.record->codeInUse = [&existing](const QString& c) {
            return existing.contains(nocaseKey(c));
        };
        const QHash<QString, QString> categories =
            rules.sortTable.isEmpty()
                ? QHash<QString, QString>{}
                : namesByCode(m_conn, QStringLiteral("select sKey, SortName from ") +
                                          m_conn.checkedTable(rules.sortTable));
        const QHash<QString, QString> suppliers =
            rules.goods ? namesByCode(m_conn, QStringLiteral("select Id, Name from Supplier"))
                        : QHash<QString, QString>{};

        // A category named in the file (rather than coded) is found by its name.
        QHash<QString, QStringList> categoryCodes;
        for (auto it = categories.cbegin(); it != categories.cend(); ++it)
            categoryCodes[it.value().trimmed()] << it.key();
        const ImportMapRow* sortName = rowFor(QStringLiteral("SortName"));
        const int sortNameSource =
            sortName && !sortName->sourceField.isEmpty() && !rules.sortTable.isEmpty()
                ? source.fieldIndex(sortName->sourceField)
                : -1;
        const ImportMapRow* sortCode = rowFor(QStringLiteral("SortCode"));
        const bool codeFromFile = sortCode && (!sortCode->sourceField.isEmpty() ||
                                               !sortCode->defaultValue.trimmed().isEmpty());

        QList<int> sourceIndex;
        QList<const ColumnInfo*> target;
        for (const ImportMapRow& r : map) {
            // The category name always comes from its table, never from the file.
            const bool fromFile = !r.sourceField.isEmpty() &&
                                  r.fieldName.compare(u"SortName", Qt::CaseInsensitive) != 0;
            sourceIndex << (fromFile ? source.fieldIndex(r.sourceField) : -1);
            const auto it = columns.constFind(r.fieldName.toLower());
            target << (it == columns.constEnd() || it->name.compare(u"AutoId") == 0 ? nullptr
                                                                                    : &*it);
        }

        const auto valueOf = [&](int row, int i) {
            const ImportMapRow& m = map[i];
            QString v;
            if (sourceIndex[i] >= 0)
                v = source.valueAt(row, sourceIndex[i]).toString().trimmed();
            v = m.preValue + v;
            if (v.trimmed().isEmpty())
                v = m.defaultValue;
            return v;
        };
        const int keyIndex = static_cast<int>(key - map.data());

        db::Transaction tx(m_conn);
        QHash<QString, int> seen;
        const int count = source.recordCount();
        for (int row = 0; row < count; ++row) {
            if (progress)
                progress(row + 1, count);
            const int number = row + 1;
            const QString code = valueOf(row, keyIndex).trimmed();
            const auto fail = [&](const QString& column, const QString& reason) {
                out.failures.append({number, column, reason});
            };
            if (!code.isEmpty()) {
                const auto previous = seen.constFind(code.toLower());
                if (previous != seen.constEnd()) {
                    fail(columnOf(key),
                         QStringLiteral("编码%1与第%2行重复").arg(code).arg(*previous));
                    continue;
                }
                seen.insert(code.toLower(), number);
            }
            const bool exists = !code.isEmpty() && existing.contains(nocaseKey(code));
            if (exists && !overwrite) {
                ++out.skipped;
                continue;
            }
            if (exists) {
                work.load(m_conn, selectRow, {code});
                typeNumbers();
                rules.record->begin(RecordEditor::EditMode);
                if (rules.goods)
                    rules.goods->loadLookUps();
                if (rules.partner)
                    rules.partner->loadCategory();
            } else {
                if (!work.isEmpty())
                    emptyRows();
                rules.record->begin(RecordEditor::AddMode);
                if (rules.goods)
                    rules.goods->category = rules.goods->supplier = {};
                if (rules.partner)
                    rules.partner->category = {};
            }

            bool bad = false;
            for (int i = 0; i < map.size() && !bad; ++i) {
                const ColumnInfo* c = target[i];
                // An overwritten row keeps its code as stored (codes compare without case).
                if (!c || (i == keyIndex && exists))
                    continue;
                const QString v = i == keyIndex ? code : valueOf(row, i);
                if (v.trimmed().isEmpty())
                    continue;
                const QString column = columnOf(&map[i]);
                // A NUL would cut the stored text short where it is shown; other control
                // characters are no part of master data either (tabs and line ends may be).
                const auto control = std::find_if(v.cbegin(), v.cend(), [](QChar ch) {
                    return ch.unicode() < 0x20 && ch != u'\t' && ch != u'\n' && ch != u'\r';
                });
                if (control != v.cend()) {
                    fail(column, QStringLiteral("含有控制字符（第%1个字符，代码%2）")
                                     .arg(control - v.cbegin() + 1)
                                     .arg(control->unicode()));
                    bad = true;
                    break;
                }
                if (c->date) {
                    const QString d = dateText(v.trimmed());
                    if (d.isEmpty()) {
                        fail(column, QStringLiteral("%1不是日期").arg(v));
                        bad = true;
                        break;
                    }
                    work.setValue(c->name, d);
                } else if (c->number) {
                    bool ok = false;
                    const double n = QLocale::c().toDouble(v.trimmed(), &ok);
                    if (!ok || !std::isfinite(n) || std::fabs(n) > 1e15) {
                        fail(column, QStringLiteral("%1不是有效的数字").arg(v));
                        bad = true;
                        break;
                    }
                    work.setValue(c->name, n);
                } else {
                    // The code's length is the record rules' own check, with their message.
                    if (i != keyIndex && c->length > 0 && v.size() > c->length) {
                        fail(column, QStringLiteral("超过%1个字符").arg(c->length));
                        bad = true;
                        break;
                    }
                    work.setValue(c->name, v);
                }
            }
            if (!bad && !rules.sortTable.isEmpty()) {
                QString sort = work.text(QStringLiteral("SortCode")).trimmed();
                QString named = sortNameSource >= 0
                                    ? source.valueAt(row, sortNameSource).toString().trimmed()
                                    : QString();
                if (!named.isEmpty())
                    named = QString(sortName->preValue + named).trimmed();
                if (!named.isEmpty() && (sort.isEmpty() || !codeFromFile)) {
                    const QStringList codes = categoryCodes.value(named);
                    if (codes.size() == 1) {
                        sort = codes.first();
                    } else {
                        fail(columnOf(sortName),
                             codes.isEmpty() ? QStringLiteral("类别%1不存在").arg(named)
                                             : QStringLiteral("有%1个类别叫%2，请用类别编码导入")
                                                   .arg(codes.size())
                                                   .arg(named));
                        bad = true;
                    }
                }
                LookUp category;
                if (!bad && !sort.isEmpty()) {
                    const auto found = categories.constFind(nocaseKey(sort));
                    if (found == categories.constEnd()) {
                        fail(columnOf(nullptr, QStringLiteral("SortCode")),
                             QStringLiteral("类别编码%1不存在").arg(sort));
                        bad = true;
                    } else if (!named.isEmpty() && named != found->trimmed()) {
                        fail(columnOf(sortName),
                             QStringLiteral("类别%1与类别编码%2(%3)不符").arg(named, sort, *found));
                        bad = true;
                    } else {
                        category = {sort, *found};
                    }
                }
                if (rules.goods)
                    rules.goods->category = category;
                if (rules.partner)
                    rules.partner->category = category;
            }
            if (!bad && rules.goods) {
                const QString supplier = work.text(QStringLiteral("Supplier")).trimmed();
                rules.goods->supplier = {};
                if (!supplier.isEmpty()) {
                    const auto found = suppliers.constFind(nocaseKey(supplier));
                    if (found == suppliers.constEnd()) {
                        fail(columnOf(nullptr, QStringLiteral("Supplier")),
                             QStringLiteral("供应商%1不存在").arg(supplier));
                        bad = true;
                    } else {
                        rules.goods->supplier = {supplier, *found};
                    }
                }
            }
            if (bad) {
                work.cancel();
                continue;
            }
            CollectedMessages messages;
            // A new row that passes the dialog's checks is written without a savepoint of its
            // own: the checks leave no expected refusal to the database, and an unexpected
            // error ends the whole import below. A changed row keeps the dialog's save.
            const bool refused = exists ? !rules.record->save() : !rules.record->check();
            if (refused) {
                const bool noName = work.text(QStringLiteral("Name")).trimmed().isEmpty();
                fail(noName && !code.isEmpty() ? columnOf(name) : columnOf(key),
                     messages.last.isEmpty() ? QStringLiteral("存盘失败！") : messages.last);
                work.cancel();
                continue;
            }
            if (!exists) {
                try {
                    editor.write();
                    existing.insert(nocaseKey(code));
                } catch (const db::DbError& e) {
                    throw db::DbError(QStringLiteral("第%1行存盘失败，没有导入任何记录：%2")
                                          .arg(number)
                                          .arg(e.message()));
                }
                work.cancel();
            }
            ++(exists ? out.updated : out.inserted);
        }
        if (out.failures.isEmpty() ||
            (out.inserted + out.updated > 0 && acceptGoodRows && acceptGoodRows(out))) {
            tx.commit();
            out.committed = true;
        }
    } catch (const db::DbError& e) {
        out.error = e.message();
        out.committed = false;
    }
    return out;
}
