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

QString htmlCellText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;  // the line break is the line feed's
        // A line break as a character, not <br>: spreadsheet programs start a new row at a
        // <br>, and keep a line feed inside the cell; the cell's style shows it on a page.
        if (c == u'\n' || c == u'\r')
            out += QStringLiteral("&#10;");
        else if (c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'')
            out += htmlEscaped(QString(c));
        else
            out += c;
    }
    return out;
}

bool unbrokenText(const QString& text) {
    const bool spaced =
        std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
    return std::none_of(text.cbegin(), text.cend(), [spaced](QChar c) {
        return c.unicode() >= 0x1100 || (spaced && c.isLetter());
    });
}

QString htmlCellStyle(const QString& text) {
    // pre-wrap, not pre: a long text wraps within its column instead of stretching the page. A
    // browser breaks a date at its hyphens in a narrow column: such a text keeps its width.
    return !text.isEmpty() && unbrokenText(text)
               ? QStringLiteral("style=\"white-space:pre;mso-data-placement:same-cell\"")
               : QStringLiteral("style=\"white-space:pre-wrap;mso-data-placement:same-cell\"");
}

QString htmlCharsetMeta() {
    return QStringLiteral(
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
}

QByteArray RtfDocument::escaped(const QString& text) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const ushort u = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            continue;  // the line break is the line feed's
        } else if (c == u'\n' || c == u'\r') {
            out += "\\line ";
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            // \uN takes a signed 16-bit number; "?" is what a reader without Unicode shows.
            out += "\\u" + QByteArray::number(static_cast<short>(u)) + '?';
        }
    }
    return out;
}

QList<int> RtfDocument::columnRights(bool* landscape, int* halfPoints) const {
    const auto n = m_header.size();
    // Twips a text takes at 10.5 points in the fonts a reader may put in SimSun's place: a wide
    // character an em, any other 0.68 of one (DejaVu's digits take 0.64).
    constexpr int kWide = 210, kNarrow = 143;
    constexpr int kMinText = 4 * kNarrow, kMaxText = 40 * kNarrow;
    constexpr int kPad = 2 * kGap + 100;
    const auto twips = [](const QString& s) {
        int t = 0;
        for (const QChar c : s)
            t += c.unicode() < 0x1100 ? kNarrow : kWide;
        return t;
    };
    QList<int> texts;  // the longest text of each column
    QList<int> keeps;  // the longest unbroken one
    for (qsizetype i = 0; i < n; ++i) {
        int t = twips(m_header[i]);
        int keep = kMinText;
        for (const QStringList& row : m_rows) {
            const QString& text = row.value(i);
            t = std::max(t, twips(text));
            // A code, a number, a date or a time: its column is never narrower.
            if (unbrokenText(text))
                keep = std::max(keep, twips(text));
        }
        texts << std::clamp(t, kMinText, kMaxText);
        keeps << std::min({texts.last(), keep, kMaxText});
    }
    // At a font of `hp` half-points: the columns' widths, their floors and the totals.
    QList<int> widths, floors;
    int total = 0, floorTotal = 0;
    const auto layout = [&](int hp) {
        widths.clear();
        floors.clear();
        total = floorTotal = 0;
        for (qsizetype i = 0; i < n; ++i) {
            widths << texts[i] * hp / kBodyHalfPoints + kPad;
            floors << keeps[i] * hp / kBodyHalfPoints + kPad;
            total += widths.last();
            floorTotal += floors.last();
        }
    };
    int hp = kBodyHalfPoints;
    layout(hp);
    // Landscape when the columns do not fit across an upright page.
    *landscape = total > kPageShort - 2 * kMargin;
    const int room = (*landscape ? kPageLong : kPageShort) - 2 * kMargin;
    // Where not even the floors fit across, a smaller font, so that no figure breaks.
    if (floorTotal > room) {
        qint64 floorText = 0;
        for (const int k : std::as_const(keeps))
            floorText += k;
        const qint64 free = room - n * kPad;
        hp = free > 0 ? static_cast<int>(free * kBodyHalfPoints / floorText) : 0;
        hp = std::clamp(hp, kMinHalfPoints, kBodyHalfPoints);
        layout(hp);
    }
    if (halfPoints)
        *halfPoints = hp;
    // Narrower columns (whose text wraps) when they do not fit: the room past each column's
    // floor is shared out; where even the smallest font's floors do not, all narrowed alike.
    QList<int> rights;
    int right = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const qint64 w = widths[i];
        if (total <= room)
            right += static_cast<int>(w);
        else if (floorTotal >= room)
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
    int hp = kBodyHalfPoints;
    const QList<int> rights = columnRights(&landscape, &hp);
    const QByteArray fs = "\\fs" + QByteArray::number(hp);
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1"
        "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n";
    // A4 paper, turned when the table is wide.
    const QByteArray w = QByteArray::number(landscape ? kPageLong : kPageShort);
    const QByteArray h = QByteArray::number(landscape ? kPageShort : kPageLong);
    const QByteArray m = QByteArray::number(kMargin);
    out += "\\paperw" + w + "\\paperh" + h + "\\margl" + m + "\\margr" + m + "\\margt" + m +
           "\\margb" + m + (landscape ? "\\landscape" : "") + "\r\n\\sectd" +
           (landscape ? "\\lndscpsxn" : "") + "\\pgwsxn" + w + "\\pghsxn" + h + "\\f0" + fs +
           "\r\n";
    if (!m_title.isEmpty())
        out += "\\pard\\qc\\b\\fs32 " + escaped(m_title) + "\\b0" + fs + "\\par\r\n";
    const int n = static_cast<int>(m_header.size());
    auto row = [&](const QStringList& cells, bool bold) {
        QByteArray r = "\\trowd\\trgaph" + QByteArray::number(kGap);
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
