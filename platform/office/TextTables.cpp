#include "platform/office/TextTables.h"

#include "platform/text/Gbk.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace office {

QString quoted(const QString& value) {
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    return out + u'"';
}

QString delimitedLine(const QStringList& values, QChar delimiter) {
    QStringList q;
    q.reserve(values.size());
    for (const QString& v : values)
        q << quoted(v);
    return q.join(delimiter);
}

bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("不能写入文件：") + path;
        return false;
    }
    return true;
}

bool writeGb18030Lines(const QString& path, const QStringList& lines, QString* error) {
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += text::toGb18030(l) + "\r\n";
    return writeBytes(path, bytes, error);
}

bool writeUtf8Lines(const QString& path, const QStringList& lines, QString* error) {
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += l.toUtf8() + "\r\n";
    return writeBytes(path, bytes, error);
}

QString htmlEscaped(const QString& text) {
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

QString htmlCharsetMeta() {
    return QStringLiteral(
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
}

QByteArray RtfDocument::escaped(const QString& text) {
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (c == u'\n') {
            out += "\\line ";
        } else if (c == u'\r' || c == u'\t') {
            out += ' ';
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            // \uN takes a signed 16-bit number; "?" is what a reader without Unicode shows.
            out += "\\u" + QByteArray::number(static_cast<short>(u)) + '?';
        }
    }
    return out;
}

QList<int> RtfDocument::columnRights(bool* landscape) const {
    const auto n = m_header.size();
    // Each column as wide as its longest text (a wide character two units), within bounds.
    constexpr int kTwipsPerUnit = 110;  // half the width of a Chinese character at 10.5 points
    constexpr int kMinUnits = 4, kMaxUnits = 40;
    const auto units = [](const QString& s) {
        int u = 0;
        for (const QChar c : s)
            u += c.unicode() < 0x1100 ? 1 : 2;
        return u;
    };
    // A code, a number or a date has no place to break: its column is never narrower.
    const auto unbroken = [](const QString& s) {
        return std::none_of(s.cbegin(), s.cend(),
                            [](QChar c) { return c.isSpace() || c.unicode() >= 0x1100; });
    };
    QList<int> widths;
    QList<int> floors;  // the width below which a column's codes or numbers would break
    int total = 0;
    for (qsizetype i = 0; i < n; ++i) {
        int u = units(m_header[i]);
        int keep = kMinUnits;
        for (const QStringList& row : m_rows) {
            const QString& text = row.value(i);
            u = std::max(u, units(text));
            if (unbroken(text))
                keep = std::max(keep, units(text));
        }
        widths << (std::clamp(u, kMinUnits, kMaxUnits) + 2) * kTwipsPerUnit;
        floors << std::min(widths.last(), (std::min(keep, kMaxUnits) + 2) * kTwipsPerUnit);
        total += widths.last();
    }
    // Landscape when the columns do not fit across an upright page; narrower columns (whose
    // text wraps) when they fit across neither: the room past each column's floor is shared out.
    *landscape = total > kPageShort - 2 * kMargin;
    const int room = (*landscape ? kPageLong : kPageShort) - 2 * kMargin;
    int floorTotal = 0;
    for (const int f : std::as_const(floors))
        floorTotal += f;
    QList<int> rights;
    int right = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const qint64 w = widths[i];
        if (total <= room)
            right += static_cast<int>(w);
        else if (floorTotal >= room)  // not even the floors fit: every column narrowed alike
            right += static_cast<int>(w * room / total);
        else
            right += floors[i] +
                     static_cast<int>((w - floors[i]) * (room - floorTotal) / (total - floorTotal));
        rights << right;
    }
    return rights;
}

QByteArray RtfDocument::toRtf() const {
    bool landscape = false;
    const QList<int> rights = columnRights(&landscape);
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1"
        "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n";
    // A4 paper, turned when the table is wide.
    const QByteArray w = QByteArray::number(landscape ? kPageLong : kPageShort);
    const QByteArray h = QByteArray::number(landscape ? kPageShort : kPageLong);
    const QByteArray m = QByteArray::number(kMargin);
    out += "\\paperw" + w + "\\paperh" + h + "\\margl" + m + "\\margr" + m + "\\margt" + m +
           "\\margb" + m + (landscape ? "\\landscape" : "") + "\r\n\\sectd" +
           (landscape ? "\\lndscpsxn" : "") + "\\pgwsxn" + w + "\\pghsxn" + h + "\\f0\\fs21\r\n";
    if (!m_title.isEmpty())
        out += "\\pard\\qc\\b\\fs32 " + escaped(m_title) + "\\b0\\fs21\\par\r\n";
    const int n = static_cast<int>(m_header.size());
    auto row = [&](const QStringList& cells, bool bold) {
        QByteArray r = "\\trowd\\trgaph60";
        for (int i = 0; i < n; ++i)
            r += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" +
                 QByteArray::number(rights.value(i));
        r += "\r\n\\pard\\intbl";
        for (int i = 0; i < n; ++i)
            r += (bold ? " {\\b " : " {") + escaped(cells.value(i)) + "}\\cell";
        r += "\\row\r\n";
        return r;
    };
    if (n > 0) {
        out += row(m_header, true);
        for (const QStringList& cells : m_rows)
            out += row(cells, false);
    }
    out += "\\pard\\par\r\n";
    if (!m_footer.isEmpty())
        out += "\\pard " + escaped(m_footer) + "\\par\r\n";
    out += "}\r\n";
    return out;
}

bool RtfDocument::save(const QString& path, QString* error) const {
    return writeBytes(path, toRtf(), error);
}

}  // namespace office
