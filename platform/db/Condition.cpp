#include "platform/db/Condition.h"

namespace db {

QString escapeLike(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

Condition& Condition::join(const Condition& other, const char* op) {
    if (other.isEmpty())
        return *this;
    if (isEmpty()) {
        *this = other;
        return *this;
    }
    m_sql = u'(' + m_sql + u") " + QLatin1String(op) + u" (" + other.m_sql + u')';
    m_values += other.m_values;
    return *this;
}

Condition& Condition::andWith(const Condition& other) {
    return join(other, "and");
}
Condition& Condition::orWith(const Condition& other) {
    return join(other, "or");
}

Condition Condition::contains(const QString& column, const QString& text) {
    return Condition(column + QStringLiteral(" like ? escape '\\'"),
                     {QString(u'%' + escapeLike(text) + u'%')});
}

Condition Condition::startsWith(const QString& column, const QString& text) {
    return Condition(column + QStringLiteral(" like ? escape '\\'"),
                     {QString(escapeLike(text) + u'%')});
}

Condition Condition::equals(const QString& column, const QVariant& value) {
    return compare(column, QStringLiteral("="), value);
}

Condition Condition::compare(const QString& column, const QString& op, const QVariant& value) {
    return Condition(column + u' ' + op + QStringLiteral(" ?"), {value});
}

QString Condition::whereClause() const {
    return isEmpty() ? QString() : QStringLiteral(" where ") + m_sql;
}

}  // namespace db
