/*
 * Keeps the description of a master grid, a list of field sections plus find rows, the master SQL
 * and its table, stored as compact JSON in the tRctStr row of a code (LoadRctStr/SaveRctStr
 * through ReadData/WriteData). Find rows become a bound db::Condition that OpenMstQuery splices
 * into the master SQL. OpenStructure binds one DataSet and one business connection to the
 * structure: it builds the table's fields from the SQL, gives each sectioned field a set-text
 * handler that runs the look-up, and links insert and delete to ApplyDefaults and Renumber.
 * ApplyDefaults, LookupCode, SaveRows and Renumber need that binding first and do nothing, or
 * return false, without a table.
 */
#include "components/data/KZRctStr.h"

#include "components/data/KZADODB.h"

#include <QSqlField>
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/db/Condition.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredSelect.h"
#include "platform/db/Transaction.h"
#include "platform/text/IniFile.h"
#include "platform/text/KZUtils.h"
#include "platform/ui/MessageService.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The blanks on both sides make only a separate word match; MstSectionName searches for it
// case-insensitively.
const QString kAs = QStringLiteral(" as ");

// Only the two specializations below exist; their keys must match those read by mstFrom and
// findFrom, or a stored structure no longer reads back.
template <class T>
QJsonObject toJson(const T& item);
template <>
QJsonObject toJson(const TMstSection& s) {
    return {{QStringLiteral("FieldName"), s.FieldName},
            {QStringLiteral("CFieldName"), s.CFieldName},
            {QStringLiteral("TableName"), s.TableName},
            {QStringLiteral("LookUp"), s.LookUp},
            {QStringLiteral("DefaultValue"), s.DefaultValue},
            {QStringLiteral("IsReadOnly"), s.IsReadOnly},
            {QStringLiteral("CanNull"), s.CanNull},
            {QStringLiteral("MaxValue"), s.MaxValue},
            {QStringLiteral("MinValue"), s.MinValue},
            {QStringLiteral("Visible"), s.Visible},
            {QStringLiteral("LookupKey"), s.LookupKey},
            {QStringLiteral("ActionType"), s.ActionType},
            {QStringLiteral("displaySize"), s.displaySize},
            {QStringLiteral("RightField"), s.RightField},
            {QStringLiteral("DBControl"), s.DBControl}};
}
template <>
QJsonObject toJson(const TFindsection& s) {
    return {
        {QStringLiteral("FieldName"), s.FieldName}, {QStringLiteral("CFieldName"), s.CFieldName},
        {QStringLiteral("TableName"), s.TableName}, {QStringLiteral("OperateChar"), s.OperateChar},
        {QStringLiteral("logicChar"), s.logicChar}, {QStringLiteral("FieldValue"), s.FieldValue},
        {QStringLiteral("FieldType"), s.FieldType}, {QStringLiteral("InPutType"), s.InPutType}};
}

// A missing key or a non-string value gives an empty string.
QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

// Absent keys fall back to IsReadOnly false, CanNull true, Visible false and displaySize 0, so an
// old record without CanNull is nullable and hidden.
TMstSection mstFrom(const QJsonObject& o) {
    TMstSection s;
    s.FieldName = str(o, "FieldName");
    s.CFieldName = str(o, "CFieldName");
    s.TableName = str(o, "TableName");
    s.LookUp = str(o, "LookUp");
    s.DefaultValue = str(o, "DefaultValue");
    s.IsReadOnly = o.value(QLatin1String("IsReadOnly")).toBool(false);
    s.CanNull = o.value(QLatin1String("CanNull")).toBool(true);
    s.MaxValue = str(o, "MaxValue");
    s.MinValue = str(o, "MinValue");
    s.Visible = o.value(QLatin1String("Visible")).toBool(false);
    s.LookupKey = str(o, "LookupKey");
    s.ActionType = str(o, "ActionType");
    s.displaySize = o.value(QLatin1String("displaySize")).toInt(0);
    s.RightField = str(o, "RightField");
    s.DBControl = str(o, "DBControl");
    return s;
}

TFindsection findFrom(const QJsonObject& o) {
    TFindsection s;
    s.FieldName = str(o, "FieldName");
    s.CFieldName = str(o, "CFieldName");
    s.TableName = str(o, "TableName");
    s.OperateChar = str(o, "OperateChar");
    s.logicChar = str(o, "logicChar");
    s.FieldValue = str(o, "FieldValue");
    s.FieldType = str(o, "FieldType");
    s.InPutType = str(o, "InPutType");
    return s;
}
}  // namespace

// With source false it gives the name in the result set: "g.Name as GName" gives "GName". With
// source true it gives the source expression: the same text gives "g.Name " with its trailing
// blank; without an alias, the bracketed part of LookUp is used, so "Goods[Code]" gives "Code" and
// an unclosed "Goods[Code" gives "Code" too; otherwise it gives FieldName.
QString TMstSection::MstSectionName(bool source) const {
    const qsizetype as = FieldName.indexOf(kAs, 0, Qt::CaseInsensitive);
    if (!source)
        return as >= 0 ? FieldName.mid(as + kAs.size()) : FieldName;
    if (as >= 0)
        return FieldName.left(as + 1);  // keeps the blank before "as"
    const qsizetype open = LookUp.indexOf(u'[');
    if (open >= 0) {
        const qsizetype close = LookUp.indexOf(u']', open);
        return LookUp.mid(open + 1, close < 0 ? -1 : close - open - 1);
    }
    return FieldName;
}

// "Goods[Code]" gives "Goods"; a LookUp without '[' is taken whole.
QString TMstSection::LookupTableName() const {
    const qsizetype open = LookUp.indexOf(u'[');
    return open >= 0 ? LookUp.left(open) : LookUp;
}

// Matches on the result-set name, case-insensitively; the first match wins, so a later duplicate
// is never found.
int FindMstSection(const QList<TMstSection>& sections, const QString& name) {
    for (int i = 0; i < sections.size(); ++i)
        if (sections[i].MstSectionName(false).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Indices out of range leave the list as it is.
void ExchangeSections(QList<TMstSection>& sections, int a, int b) {
    if (a < 0 || b < 0 || a >= sections.size() || b >= sections.size())
        return;
    sections.swapItemsAt(a, b);
}

void TKZRctStr::Clear() {
    MstSections.clear();
    FindSections.clear();
    MstTableName.clear();
    MstCondition.clear();
    GenCondition.clear();
    MstSQL.clear();
    ConditionRemark.clear();
}

// The counterpart of ReadData: same keys, so WriteData then ReadData gives back an equal
// structure.
QByteArray TKZRctStr::WriteData() const {
    QJsonArray mst, find;
    for (const TMstSection& s : MstSections)
        mst.append(toJson(s));
    for (const TFindsection& s : FindSections)
        find.append(toJson(s));
    const QJsonObject o{{QStringLiteral("MstSections"), mst},
                        {QStringLiteral("FindSections"), find},
                        {QStringLiteral("MstTableName"), MstTableName},
                        {QStringLiteral("MstCondition"), MstCondition},
                        {QStringLiteral("GenCondition"), GenCondition},
                        {QStringLiteral("MstSQL"), MstSQL},
                        {QStringLiteral("ConditionRemark"), ConditionRemark}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Clearing first means a parse error or a non-object document leaves an empty structure; missing
// arrays give empty lists.
bool TKZRctStr::ReadData(const QByteArray& data) {
    Clear();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    for (const QJsonValue& v : o.value(QLatin1String("MstSections")).toArray())
        MstSections << mstFrom(v.toObject());
    for (const QJsonValue& v : o.value(QLatin1String("FindSections")).toArray())
        FindSections << findFrom(v.toObject());
    MstTableName = str(o, "MstTableName");
    MstCondition = str(o, "MstCondition");
    GenCondition = str(o, "GenCondition");
    MstSQL = str(o, "MstSQL");
    ConditionRemark = str(o, "ConditionRemark");
    return true;
}

// Returns false with an empty structure when tRctStr does not exist, the query gives null or the
// stored JSON does not parse.
bool TKZRctStr::LoadRctStr(const db::Connection& sys, const QString& code) {
    Clear();
    if (!sys.hasTable(QStringLiteral("tRctStr")))
        return false;
    const QVariant data =
        sys.scalar(QStringLiteral("select RctData from tRctStr where RctCode = ?"), {code});
    if (data.isNull())
        return false;
    return ReadData(data.toByteArray());
}

// Only rewrites an existing row; a code not yet in tRctStr is never inserted and gives false.
bool TKZRctStr::SaveRctStr(const db::Connection& sys, const QString& code) const {
    if (!sys.hasTable(QStringLiteral("tRctStr")) ||
        sys.scalar(QStringLiteral("select count(*) from tRctStr where RctCode = ?"), {code})
                .toInt() == 0)
        return false;
    sys.execute(QStringLiteral("update tRctStr set RctData = ? where RctCode = ?"),
                {WriteData(), code});
    return true;
}

namespace {
// A structure's statement is stored in the set's files, which anyone who can write the share can
// change: it runs only when it is one read-only select.
void checkStoredSelect(const db::Connection& business, const QString& sql) {
    // An empty problem text from selectOnlyProblem means the statement may run; any other text
    // becomes the thrown message.
    if (const QString problem = db::selectOnlyProblem(business, sql); !problem.isEmpty())
        throw db::DbError(QStringLiteral("选择列表的查询语句不能执行（") + problem +
                          QStringLiteral("），只能是一条只读的查询语句。"));
}

// Runs a structure's statement; one that runs too long (a statement can be made to run for ever)
// or makes too long a value is stopped and said so.
template <class Run>
void runStored(const db::Connection& business, const Run& run) {
    // The limit object lives for the whole run; a DbError it caused is rethrown with the reason
    // from stopText, any other DbError goes on unchanged.
    const db::StoredRunLimit limit(business);
    try {
        run();
    } catch (const db::DbError& e) {
        if (const QString why = limit.stopText(e); !why.isEmpty())
            throw db::DbError(QStringLiteral("选择列表的") + why);
        throw;
    }
}
}  // namespace

// out is closed and its fields dropped first, so an empty MstSQL leaves it closed with no fields.
// A condition goes right after the first whole-word "where": "select * from G where A=1" with "B =
// ?" becomes "select * from G where (B = ?) and A=1"; without "where" it is appended. top above 0
// wraps the whole statement in a limited subselect, and the check runs on that final text.
void TKZRctStr::OpenMstQuery(const db::Connection& business, const db::Condition& condition,
                             data::DataSet& out, int top) const {
    out.close();
    out.setFields({});
    if (MstSQL.trimmed().isEmpty())
        return;
    QString sql = MstSQL;
    if (!condition.isEmpty()) {
        static const QRegularExpression where(QStringLiteral("\\bwhere\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = where.match(sql);
        if (m.hasMatch())
            sql.insert(m.capturedEnd(),
                       QStringLiteral(" (") + condition.sql() + QStringLiteral(") and"));
        else
            sql += QStringLiteral(" where ") + condition.sql();
    }
    if (top > 0)
        sql = QStringLiteral("select * from (") + sql + QStringLiteral(") limit ") +
              QString::number(top);
    checkStoredSelect(business, sql);
    runStored(business, [&] { out.load(business, sql, condition.values()); });
}

// Every field is hidden first, so only fields of sections marked Visible show. Returns the result
// names of sections with no matching field. displaySize 140 gives a width of 20.
QStringList ApplySections(const QList<TMstSection>& sections, data::DataSet& ds) {
    QStringList missing;
    for (int i = 0; i < ds.fieldCount(); ++i)
        ds.field(i).visible = false;
    for (const TMstSection& s : sections) {
        data::Field* f = ds.findField(s.MstSectionName(false));
        if (!f) {
            missing << s.MstSectionName(false);
            continue;
        }
        f->caption = s.CFieldName;
        f->visible = s.Visible;
        f->readOnly = s.IsReadOnly;
        if (s.displaySize > 0)
            f->width = s.displaySize / 7;  // pixels to characters of the grid font
    }
    return missing;
}

// The column must be one identifier, optionally dot-qualified once; anything else, or an operator
// not listed, gives an empty condition. The trimmed value is always bound, never put in the text.
// For a Boolean type "是" binds 1 and any other value 0.
db::Condition ConditionText(const QString& column, const QString& type, const QString& value,
                            const QString& op) {
    static const QRegularExpression plainName(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (!plainName.match(column).hasMatch())
        return {};
    const QString v = value.trimmed();
    if (op == QStringLiteral("前几位字符为"))
        return db::Condition::startsWith(column, v);
    if (op == QStringLiteral("包含于"))
        return db::Condition::contains(column, v);
    if (op == QStringLiteral("后几位字符为"))
        return db::Condition::endsWith(column, v);
    static const QList<QPair<QString, QString>> ops = {
        {QStringLiteral("等于"), QStringLiteral("=")},
        {QStringLiteral("不等于"), QStringLiteral("<>")},
        {QStringLiteral("大于"), QStringLiteral(">")},
        {QStringLiteral("小于"), QStringLiteral("<")},
        {QStringLiteral("小于等于"), QStringLiteral("<=")},
        {QStringLiteral("大于等于"), QStringLiteral(">=")},
    };
    for (const auto& [name, sqlOp] : ops) {
        if (name != op)
            continue;
        QVariant bound = v;
        if (type.compare(QStringLiteral("Boolean"), Qt::CaseInsensitive) == 0)
            bound = v == QStringLiteral("是") ? 1 : 0;
        return db::Condition(column + u' ' + sqlOp + QStringLiteral(" ?"), {bound});
    }
    return {};
}

// Rows with an empty FieldValue add nothing; a TableName qualifies the column as "Table.Field"
// before ConditionText checks it.
db::Condition BuildCondition(const QList<TFindsection>& rows) {
    db::Condition all;
    for (const TFindsection& r : rows) {
        if (r.FieldValue.isEmpty())
            continue;
        const QString column =
            r.TableName.isEmpty() ? r.FieldName : r.TableName + u'.' + r.FieldName;
        all.andWith(ConditionText(column, r.FieldType, r.FieldValue, r.OperateChar));
    }
    return all;
}

namespace {
// One ini section per input type, so each kind of selection window keeps its own position.
QString positionSection(const QString& inputType) {
    return QStringLiteral("选择窗口") + inputType;
}
}  // namespace

// r carries the defaults. A key overrides its member only when, cut at the first '#' or '*' and
// trimmed, it parses as an integer above 0: "300 # wide" gives 300, while "0", "-5" or "abc" keeps
// the default.
WindowRect LoadWindowPosition(const QString& iniFile, const QString& inputType, WindowRect r) {
    const text::IniFile ini(iniFile);
    const QString section = positionSection(inputType);
    auto read = [&](const char* key, int& target) {
        QString v = ini.value(section, QString::fromLatin1(key));
        const qsizetype cut = v.indexOf(QRegularExpression(QStringLiteral("[#*]")));
        if (cut >= 0)
            v.truncate(cut);
        bool ok = false;
        const int n = v.trimmed().toInt(&ok);
        if (ok && n > 0)
            target = n;
    };
    read("Top", r.top);
    read("Left", r.left);
    read("Width", r.width);
    read("Height", r.height);
    return r;
}

// Writes all four values into the input type's section and saves the file at once.
void SaveWindowPosition(const QString& iniFile, const QString& inputType, const WindowRect& r) {
    text::IniFile ini(iniFile);
    const QString section = positionSection(inputType);
    ini.setValue(section, QStringLiteral("Top"), QString::number(r.top));
    ini.setValue(section, QStringLiteral("left"), QString::number(r.left));
    ini.setValue(section, QStringLiteral("Width"), QString::number(r.width));
    ini.setValue(section, QStringLiteral("Height"), QString::number(r.height));
    ini.save();
}

// ---- the structure's table

namespace {
// One identifier only, without a dot, unlike the pattern in ConditionText.
bool isPlainName(const QString& s) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(s).hasMatch();
}

// Fields of these types are stored straight from the typed text and never looked up.
bool isNumeric(QMetaType::Type t) {
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double ||
           t == QMetaType::UInt || t == QMetaType::ULongLong;
}

// "Goods.Name " -> "Name": the column a source expression names, empty for an expression.
QString columnOf(const QString& source) {
    QString s = source.trimmed();
    const qsizetype dot = s.lastIndexOf(u'.');
    if (dot >= 0)
        s = s.mid(dot + 1);
    // "db.Goods.Name" gives "Name"; an expression such as "count(*)" is no plain name and gives an
    // empty string, which the checks in lookup and SaveRows then receive.
    return isPlainName(s) ? s : QString();
}
}  // namespace

// unlink comes first so that no insert or delete handler of the table still calls this object; the
// set-text handlers capture this too, hence the clearing below.
TKZRctStr::~TKZRctStr() {
    unlink();
    // The table may outlive the structure: its fields no longer reach this one.
    if (m_table)
        for (int i = 0; i < m_table->fieldCount(); ++i)
            m_table->field(i).onSetText = nullptr;
}

// A function-local static, shared by every structure and empty until something assigns it; lookup
// tests it before calling.
std::function<void(data::DataSet&, const QString&, const QString&)>&
TKZRctStr::pickItemByNameHook() {
    static std::function<void(data::DataSet&, const QString&, const QString&)> hook;
    return hook;
}

// Shared by every structure like pickItemByNameHook and empty until assigned.
std::function<bool(const QString&)>& TKZRctStr::forbiddenFieldHook() {
    static std::function<bool(const QString&)> hook;
    return hook;
}

// Drops only the connections link made, so link can run again without doubling the handlers.
void TKZRctStr::unlink() {
    for (const QMetaObject::Connection& c : m_links)
        QObject::disconnect(c);
    m_links.clear();
}

// On insert the defaults are applied, then ItemField, when set and present, gets the table's
// record count as the new line's number. A delete renumbers every line.
void TKZRctStr::link() {
    unlink();
    data::DataSet* t = m_table;
    m_links.push_back(QObject::connect(t, &data::DataSet::afterInsert, t, [this] {
        ApplyDefaults();
        if (!ItemField.isEmpty() && m_table->fieldIndex(ItemField) >= 0)
            m_table->setValue(ItemField, m_table->recordCount());
    }));
    m_links.push_back(QObject::connect(t, &data::DataSet::afterDelete, t, [this] { Renumber(); }));
}

// An empty code only shows a message and goes on; the result of LoadRctStr is not checked, so a
// failed load leaves MstSQL empty and gives false. m_table and m_business are set before that
// check, so they stay bound even after a false return.
bool TKZRctStr::OpenStructure(const db::Connection& sys, const db::Connection& business,
                              const QString& code, data::DataSet& table, bool withSequence) {
    if (code.isEmpty())
        ui::information(QString(), QStringLiteral("RctStr 不能为空"));
    LoadRctStr(sys, code);
    unlink();
    m_table = &table;
    m_business = &business;
    table.close();
    ItemField.clear();
    if (MstSQL.trimmed().isEmpty())
        return false;
    QList<data::Field> fields;
    try {
        // The column types come from the declared types of the master SQL's columns.
        const QString probe = MstSQL + QStringLiteral(" limit 0");
        // The probe with "limit 0" yields the columns without fetching rows, and it passes the
        // same select-only check as the master query.
        checkStoredSelect(business, probe);
        QSqlRecord rec;
        runStored(business, [&] { rec = business.exec(probe).record(); });
        for (int c = 0; c < rec.count(); ++c) {
            data::Field f(rec.fieldName(c));
            // Only Int, LongLong, Double and Bool columns get a type; every other column keeps the
            // Field's default type.
            const int id = rec.field(c).metaType().id();
            if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double ||
                id == QMetaType::Bool)
                f.type = static_cast<QMetaType::Type>(id);
            const int b = FindMstSection(MstSections, f.name);
            if (b >= 0) {
                const TMstSection& s = MstSections[b];
                f.caption = s.CFieldName;
                f.required = !s.CanNull;
                // Captures this and the field name: typing into the field runs the look-up of that
                // section. Fields without a section get no handler.
                f.onSetText = [this, name = f.name](data::DataSet&, const QString& text) {
                    LookupCode(name, text);
                };
            }
            fields << f;
        }
    } catch (const db::DbError& e) {
        ui::information(QString(), MstSQL + u'\n' + e.message());
        return false;
    }
    table.setFields(fields);
    table.open();
    // ItemField takes the table's own spelling of ItemIndex; afterInsert numbering and Renumber do
    // nothing while it is empty.
    if (withSequence && table.fieldIndex(QStringLiteral("ItemIndex")) >= 0)
        ItemField = table.field(table.fieldIndex(QStringLiteral("ItemIndex"))).name;
    link();
    return true;
}

// Works on the current row only. A Bool field is reset to false before its default, which counts
// as true only for "1" or "True" in any case. Quotes are stripped, so "'A01'" gives "A01"; "系统时间"
// gives today, as a date for date columns and as ISO text otherwise; other text that valueFromText
// cannot parse leaves the field as it is. Each non-Bool field with a handler then runs it with its
// current text, so a default code also fills its looked-up columns.
void TKZRctStr::ApplyDefaults() {
    data::DataSet* t = m_table;
    if (!t || t->currentRow() < 0)
        return;
    for (int i = 0; i < t->fieldCount(); ++i) {
        const data::Field f = t->field(i);
        const int b = FindMstSection(MstSections, f.name);
        if (b < 0)
            continue;
        const bool isBool = f.type == QMetaType::Bool;
        if (isBool)
            t->setValue(i, false);
        const QString v = QString(MstSections[b].DefaultValue).remove(u'\'').trimmed();
        if (!MstSections[b].DefaultValue.isEmpty()) {
            if (isBool) {
                t->setValue(i, v == u"1" || v.compare(u"True", Qt::CaseInsensitive) == 0);
            } else if (v == QStringLiteral("系统时间")) {
                // Dates are kept as yyyy-MM-dd text where the column is not typed as a date.
                const QDate today = QDate::currentDate();
                t->setValue(i, f.type == QMetaType::QDate || f.type == QMetaType::QDateTime
                                   ? QVariant(today)
                                   : QVariant(today.toString(Qt::ISODate)));
            } else {
                QVariant value;
                if (data::DataSetModel::valueFromText(f, v, &value))
                    t->setValue(i, value);
            }
        }
        if (!isBool && f.onSetText)
            f.onSetText(*t, t->text(f.name));
    }
}

void TKZRctStr::LookupCode(const QString& fieldName, const QString& text) {
    lookup(fieldName, text, 0);
}

// depth stops chains of fills after 8 nested look-ups, so two sections that fill each other cannot
// recurse without end. take stores the text converted to the field's type and leaves the field
// unchanged when the text does not convert.
void TKZRctStr::lookup(const QString& fieldName, const QString& text, int depth) {
    data::DataSet* t = m_table;
    if (!t)
        return;
    const int fi = t->fieldIndex(fieldName);
    if (fi < 0)
        return;
    const data::Field field = t->field(fi);
    auto take = [&](const QVariant& v) {
        QVariant value;
        if (data::DataSetModel::valueFromText(field, v.toString(), &value))
            t->setValue(fi, value);
    };
    const int b = FindMstSection(MstSections, field.name);
    if (isNumeric(field.type) || b < 0 || depth > 8 || !m_business) {
        take(text);
        return;
    }
    const TMstSection& sb = MstSections[b];
    const QString lk = sb.LookupTableName().trimmed();
    // With no look-up table, or one equal to the section's own table, a field without ActionType
    // just takes the text; with ActionType, typing the value it already holds does nothing.
    if (lk.isEmpty() || lk.compare(sb.TableName, Qt::CaseInsensitive) == 0) {
        if (sb.ActionType.isEmpty()) {
            take(text);
            return;
        }
        if (t->text(field.name) == text)
            return;
    }
    // The sections a typed value of this field fills, with the column of the look-up table.
    struct Fill {
        int section;
        QString column;
    };
    QList<Fill> fills;
    // A LookupKey "ItemCode[Name]" on a section means it is filled from column Name when ItemCode
    // is typed; a plain "ItemCode" means it is filled from that section's own source column.
    for (int i = 0; i < MstSections.size(); ++i) {
        if (i == b)
            continue;
        const TMstSection& si = MstSections[i];
        const QString key = si.LookupKey.trimmed();
        QString column;
        const qsizetype open = key.indexOf(u'[');
        if (open >= 0) {
            if (key.left(open).trimmed().compare(field.name, Qt::CaseInsensitive) == 0)
                column = key.mid(open + 1, key.indexOf(u']', open) - open - 1).trimmed();
        } else if (!key.isEmpty() && key.compare(field.name, Qt::CaseInsensitive) == 0) {
            column = si.MstSectionName(true).trimmed();
        }
        if (!column.isEmpty())
            fills.append({i, column});
    }
    if (!fills.isEmpty() && !lk.isEmpty()) {
        QVariantList values;
        int got = 0;
        try {
            // Table and column names pass checkedTable and checkedColumn before they are joined
            // into the statement; the trimmed text is bound. The key column comes from the typed
            // field's source expression. A DbError is shown and ends the look-up without storing
            // the text.
            const QString table = m_business->checkedTable(lk);
            QStringList columns;
            for (const Fill& f : fills)
                columns << m_business->checkedColumn(table, columnOf(f.column));
            const QString keyColumn =
                m_business->checkedColumn(table, columnOf(sb.MstSectionName(true)));
            got = QueryValues(*m_business,
                              QStringLiteral("select ") + columns.join(u',') +
                                  QStringLiteral(" from ") + table + QStringLiteral(" where ") +
                                  keyColumn + QStringLiteral(" = ?"),
                              {text.trimmed()}, &values);
        } catch (const db::DbError& e) {
            ui::information(QString(), e.message());
            return;
        }
        // When got is 1 every target takes values[0]; otherwise target j takes values[j], and the
        // loop stops after got targets.
        for (int j = 0; j < fills.size(); ++j) {
            const QString target = MstSections[fills[j].section].MstSectionName(false);
            const int ti = t->fieldIndex(target);
            // Nothing found: a typed ItemCode, CCode or SCode stores the text, hands it to the
            // pick-by-name hook and skips the other fills; SItemCode leaves all targets as they
            // are; any other field, or empty text, clears the targets.
            if (got == 0) {
                if (!text.isEmpty()) {
                    if (IsInCommaList(QStringLiteral("ItemCode,CCode,SCode"), field.name)) {
                        take(text);
                        if (pickItemByNameHook())
                            pickItemByNameHook()(*t, field.name, text);
                        return;
                    }
                    if (field.name.compare(u"SItemCode", Qt::CaseInsensitive) == 0)
                        break;
                }
                if (ti >= 0)
                    t->setValue(ti, QVariant());
            } else if (ti >= 0) {
                t->setValue(ti, values.value(got == 1 ? 0 : j));
            }
            // A filled target with a handler of its own is looked up in turn, one level deeper,
            // except ItemName.
            if (ti >= 0 && t->field(ti).onSetText &&
                target.compare(u"ItemName", Qt::CaseInsensitive) != 0)
                lookup(t->field(ti).name, t->text(t->field(ti).name), depth + 1);
            if (got > 0 && j + 1 >= got)
                break;
        }
    }
    // The typed text is stored last, after the fills, so the field holds it even when nothing was
    // found.
    take(text);
}

// A pending edit is posted first; if that fails the result is false with no error text. Single-row
// mode updates the first row matching the condition, or inserts when none matches or the condition
// is empty. Otherwise the matching rows are deleted and every row of the table inserted; an empty
// condition deletes nothing, so the rows are added. commit is reached only when every statement
// ran; a DbError gives false with its message.
bool TKZRctStr::SaveRows(const db::Condition& condition, bool singleRow, QString* error) {
    data::DataSet* t = m_table;
    if (!t || !m_business)
        return false;
    if (t->isEditing() && !t->post())
        return false;
    const db::Connection& c = *m_business;
    try {
        const QString table = c.checkedTable(MstTableName);
        // Each field of the table goes into its column; fields without one are left out.
        QList<QPair<int, QString>> targets;
        for (int i = 0; i < t->fieldCount(); ++i) {
            const QString name = t->field(i).name;
            const int b = FindMstSection(MstSections, name);
            QString column = b >= 0 ? columnOf(MstSections[b].MstSectionName(true)) : name;
            column = c.column(table, column);
            if (!column.isEmpty())
                targets.append({i, column});
        }
        if (targets.isEmpty())
            throw db::DbError(QStringLiteral("没有可保存的字段"));
        QStringList columns;
        for (const auto& tc : targets)
            columns << tc.second;
        auto rowValues = [&](int row) {
            QVariantList v;
            for (const auto& tc : targets)
                v << t->valueAt(row, tc.first);
            return v;
        };
        // One placeholder per column: columns Code,Qty give "insert into T (Code,Qty) values
        // (?,?)".
        const QString insert = QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                               columns.join(u',') + QStringLiteral(") values (") +
                               QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
        db::Transaction tr(c);
        if (singleRow) {
            if (t->currentRow() < 0)
                throw db::DbError(QStringLiteral("没有要保存的记录"));
            // The rowid of the first matching row picks the row to update; the condition's values
            // are bound.
            const QVariant rowid = condition.isEmpty()
                                       ? QVariant()
                                       : c.scalar(QStringLiteral("select rowid from ") + table +
                                                      QStringLiteral(" where ") + condition.sql() +
                                                      QStringLiteral(" limit 1"),
                                                  condition.values());
            QVariantList v = rowValues(t->currentRow());
            if (rowid.isValid()) {
                QStringList sets;
                for (const QString& col : std::as_const(columns))
                    sets << col + QStringLiteral(" = ?");
                v << rowid;
                c.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") +
                           sets.join(u',') + QStringLiteral(" where rowid = ?"),
                       v);
            } else {
                c.exec(insert, v);
            }
        } else {
            if (!condition.isEmpty())
                c.exec(QStringLiteral("delete from ") + table + QStringLiteral(" where ") +
                           condition.sql(),
                       condition.values());
            for (int r = 0; r < t->recordCount(); ++r)
                c.exec(insert, rowValues(r));
        }
        tr.commit();
        return true;
    } catch (const db::DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

void TKZRctStr::Renumber() {
    data::DataSet* t = m_table;
    if (!t || ItemField.isEmpty() || m_renumbering || t->fieldIndex(ItemField) < 0)
        return;
    m_renumbering = true;
    const int row = t->currentRow();
    t->disableControls();
    for (int r = 0; r < t->recordCount(); ++r) {
        if (t->valueAt(r, ItemField).toInt() == r + 1)
            continue;
        t->moveTo(r);
        t->setValue(ItemField, r + 1);
        t->post();
    }
    if (row >= 0)
        t->moveTo(row);
    t->enableControls();
    m_renumbering = false;
}
