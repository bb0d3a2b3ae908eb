#include "components/data/KZRctStr.h"

#include "platform/data/DataSet.h"
#include "platform/db/Condition.h"
#include "platform/db/Connection.h"
#include "platform/text/IniFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
const QString kAs = QStringLiteral(" as ");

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

QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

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

QString TMstSection::LookupTableName() const {
    const qsizetype open = LookUp.indexOf(u'[');
    return open >= 0 ? LookUp.left(open) : LookUp;
}

int FindMstSection(const QList<TMstSection>& sections, const QString& name) {
    for (int i = 0; i < sections.size(); ++i)
        if (sections[i].MstSectionName(false).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ExchangeSections(QList<TMstSection>& sections, int a, int b) {
    if (a < 0 || b < 0 || a >= sections.size() || b >= sections.size())
        return;
    sections.swapItemsAt(a, b);
}

void TKZRctStr::Clear() {
    *this = TKZRctStr();
}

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

bool TKZRctStr::SaveRctStr(const db::Connection& sys, const QString& code) const {
    if (!sys.hasTable(QStringLiteral("tRctStr")) ||
        sys.scalar(QStringLiteral("select count(*) from tRctStr where RctCode = ?"), {code})
                .toInt() == 0)
        return false;
    sys.execute(QStringLiteral("update tRctStr set RctData = ? where RctCode = ?"),
                {WriteData(), code});
    return true;
}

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
    out.load(business, sql, condition.values());
}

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
        return db::Condition(column + QStringLiteral(" like ? escape '\\'"),
                             {QString(u'%' + db::escapeLike(v))});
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
QString positionSection(const QString& inputType) {
    return QStringLiteral("选择窗口") + inputType;
}
}  // namespace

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

void SaveWindowPosition(const QString& iniFile, const QString& inputType, const WindowRect& r) {
    text::IniFile ini(iniFile);
    const QString section = positionSection(inputType);
    ini.setValue(section, QStringLiteral("Top"), QString::number(r.top));
    ini.setValue(section, QStringLiteral("left"), QString::number(r.left));
    ini.setValue(section, QStringLiteral("Width"), QString::number(r.width));
    ini.setValue(section, QStringLiteral("Height"), QString::number(r.height));
    ini.save();
}
