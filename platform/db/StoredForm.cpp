/*
 * Predicts what SQLite keeps of a value bound to a column, in the form a Qt read gives it back.
 * affinityOf picks the affinity from the declared type by substring tests. readBack applies that
 * affinity's conversion to a bound value. columnDefaults parses each column's literal default and
 * passes it through readBack with the column's affinity, so a default reads back as a bound value
 * of the same form would.
 */
#include "platform/db/StoredForm.h"

#include <QRegularExpression>
#include <cmath>

namespace db {

// The first test that matches wins: "FLOATING POINT" contains "int" in POINT, so it is Integer,
// not Real, and an empty type is Blob.
Affinity affinityOf(const QString& declared) {
    // SQLite's rules, in their order.
    const auto has = [&](const char* part) {
        return declared.contains(QLatin1String(part), Qt::CaseInsensitive);
    };
    if (has("int"))
        return Affinity::Integer;
    if (has("char") || has("clob") || has("text"))
        return Affinity::Text;
    if (declared.trimmed().isEmpty() || has("blob"))
        return Affinity::Blob;
    if (has("real") || has("floa") || has("doub"))
        return Affinity::Real;
    return Affinity::Numeric;
}

QVariant readBack(const QVariant& bound, Affinity affinity) {
    // Bound as null as the connection binds it.
    if (bound.isNull() || (bound.typeId() == QMetaType::QString &&
                           static_cast<const QString*>(bound.constData())->isNull()))
        return QVariant(QMetaType::fromType<QString>());
    // Example: 7 bound to a REAL column reads 7.0, to a TEXT column "7", and to an INTEGER one 7;
    // a bool true reads 1.
    switch (bound.typeId()) {
        case QMetaType::QString:
            if (affinity == Affinity::Text || affinity == Affinity::Blob)
                return bound;
            return {};
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Bool:
            if (affinity == Affinity::Real)
                return double(bound.toLongLong());
            if (affinity == Affinity::Text)
                return QString::number(bound.toLongLong());
            return bound.toLongLong();
        // The 9e18 bound keeps the conversion inside qlonglong's range: 3.0 in an integer column
        // reads 3, while 3.5 and 1e19 stay doubles.
        case QMetaType::Double: {
            const double d = bound.toDouble();
            if (affinity == Affinity::Real || affinity == Affinity::Blob)
                return d;
            if (affinity == Affinity::Text)
                return {};
            // Integer and numeric columns keep a whole real as an integer.
            if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.0e18)
                return qlonglong(d);
            return d;
        }
        default:
            return {};
    }
}

QVariantList columnDefaults(const QList<Connection::ColumnInfo>& columns) {
    // One literal, with optional parentheses and spaces around it; the groups are null, integer,
    // real and quoted text. "1.5" fails the integer group at the dot and falls to the real one.
    static const QRegularExpression literal(
        QStringLiteral(
            R"(^[(\s]*(?:(null)|([-+]?[0-9]+)|([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)|'((?:[^']|'')*)')[)\s]*$)"),
        QRegularExpression::CaseInsensitiveOption);
    QVariantList out;
    out.reserve(columns.size());
    for (const Connection::ColumnInfo& c : columns) {
        if (c.defaultSql.isEmpty()) {
            out << QVariant(QMetaType::fromType<QString>());
            continue;
        }
        // The literal as SQLite reads it: null, an integer, a real or a text.
        const QRegularExpressionMatch m = literal.match(c.defaultSql);
        QVariant v;
        bool ok = m.hasMatch();
        if (ok && m.hasCaptured(1))
            v = QVariant(QMetaType::fromType<QString>());
        else if (ok && m.hasCaptured(2))
            v = m.captured(2).toLongLong(&ok);
        else if (ok && m.hasCaptured(3))
            v = m.captured(3).toDouble(&ok);
        else if (ok)
            v = m.captured(4).replace(QStringLiteral("''"), QStringLiteral("'"));
        // An integer too large for qlonglong fails toLongLong and, like an expression such as
        // current_timestamp, gives an invalid value; "'it''s'" gives it's.
        out << (ok ? readBack(v, affinityOf(c.type)) : QVariant());
    }
    return out;
}

}  // namespace db
