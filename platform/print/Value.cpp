/*
 * Holds one report-expression value as a kind tag plus separate integer, float and text slots. The
 * factories set the tag and fill one slot, and the to* methods convert from whichever kind is
 * stored.
 */
#include "platform/print/Value.h"

#include "platform/text/NumberFormat.h"

#include <cmath>
#include <limits>

namespace print {

Value Value::integer(qint64 v) {
    Value r;
    r.m_kind = Kind::Integer;
    r.m_int = v;
    return r;
}

Value Value::number(double v) {
    Value r;
    r.m_kind = Kind::Float;
    r.m_float = v;
    return r;
}

Value Value::string(const QString& v) {
    Value r;
    r.m_kind = Kind::String;
    r.m_text = v;
    return r;
}

Value Value::boolean(bool v) {
    Value r;
    r.m_kind = Kind::Boolean;
    r.m_int = v ? 1 : 0;
    return r;
}

Value Value::error(const QString& message) {
    Value r;
    r.m_kind = Kind::Error;
    r.m_text = message;
    return r;
}

// Integer metatypes not listed, such as Long or Char, fall to the default case and become text, as
// do dates and byte arrays.
Value Value::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return integer(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return number(v.toDouble());
        case QMetaType::Bool:
            return boolean(v.toBool());
        default:
            return string(v.toString());
    }
}

qint64 Value::toInteger() const {
    switch (m_kind) {
        case Kind::Integer:
        case Kind::Boolean:
            return m_int;
        case Kind::Float:
            // Out of range (or NaN) the conversion is undefined: clamp instead.
            if (std::isnan(m_float))
                return 0;
            // Examples: 1e19 gives the qint64 maximum, NaN gives 0, and -3.9 truncates toward zero
            // to -3.
            if (m_float <= -9.2e18)
                return std::numeric_limits<qint64>::min();
            if (m_float >= 9.2e18)
                return std::numeric_limits<qint64>::max();
            return static_cast<qint64>(m_float);
        case Kind::String:
            // QString::toLongLong accepts only an integer, so "12.5" and "abc" give 0 while " 42 "
            // gives 42.
            return m_text.trimmed().toLongLong();
        default:
            return 0;
    }
}

double Value::toDouble() const {
    switch (m_kind) {
        case Kind::Integer:
        case Kind::Boolean:
            return static_cast<double>(m_int);
        case Kind::Float:
            return m_float;
        case Kind::String: {
            double d = 0;
            // Text that parseNumber rejects gives 0.
            return text::parseNumber(m_text, &d) ? d : 0.0;
        }
        default:
            return 0;
    }
}

// Text is true whenever it is non-empty, so "0" and "False" are true; Null and Error are false.
bool Value::toBool() const {
    switch (m_kind) {
        case Kind::Boolean:
        case Kind::Integer:
            return m_int != 0;
        case Kind::Float:
            return m_float != 0;
        case Kind::String:
            return !m_text.isEmpty();
        default:
            return false;
    }
}

QString Value::toText() const {
    switch (m_kind) {
        case Kind::Integer:
            return QString::number(m_int);
        case Kind::Float:
            return text::shortest(m_float);
        case Kind::String:
            return m_text;
        case Kind::Boolean:
            return m_int ? QStringLiteral("True") : QStringLiteral("False");
        case Kind::Error:
            // Prints the fixed mark from errorMark, not the stored message.
            return errorMark();
        case Kind::Null:
            break;
    }
    return {};
}

QString errorMark() {
    return QStringLiteral("#错误");
}

}  // namespace print
