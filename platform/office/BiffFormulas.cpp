#include "platform/office/BiffFormulas.h"

#include <QList>
#include <cstring>

namespace office {

namespace {
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr int kMaxChain = 1 << 20;  // sectors of one chain: bounds a looping chain

quint16 u16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size())
        return 0;
    return static_cast<quint16>(static_cast<unsigned char>(b[at]) |
                                static_cast<unsigned char>(b[at + 1]) << 8);
}

quint32 u32(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 4 > b.size())
        return 0;
    return static_cast<quint32>(u16(b, at)) | static_cast<quint32>(u16(b, at + 2)) << 16;
}

// The streams of a compound file (the container of .xls files).
class Compound {
public:
    explicit Compound(const QByteArray& file) : m_file(file) {
        if (!file.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) ||
            file.size() < 512)
            return;
        const int shift = u16(file, 0x1E);
        const int miniShift = u16(file, 0x20);
        if (shift < 7 || shift > 16 || miniShift < 2 || miniShift >= shift)
            return;
        m_sector = 1 << shift;
        m_mini = 1 << miniShift;
        m_cutoff = u32(file, 0x38);
        // The sector allocation table, from the 109 places of the header and the chain after.
        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors << u32(file, 0x4C + 4 * i);
        quint32 difat = u32(file, 0x44);
        // No table lists more sectors than the file holds: a looping chain ends there.
        for (int n = 0; n < kMaxChain && difat < kEndOfChain - 8 &&
                        fatSectors.size() <= file.size() / m_sector;
             ++n) {
            const qsizetype at = offsetOf(difat);
            if (at < 0)
                break;
            const int perSector = m_sector / 4 - 1;
            for (int i = 0; i < perSector; ++i)
                fatSectors << u32(file, at + 4 * i);
            difat = u32(file, at + 4 * perSector);
        }
        const quint32 fatCount = u32(file, 0x2C);
        for (quint32 i = 0; i < fatCount && i < static_cast<quint32>(fatSectors.size()); ++i) {
            const qsizetype at = offsetOf(fatSectors[i]);
            if (at < 0)
                break;
            for (int k = 0; k < m_sector / 4; ++k)
                m_fat << u32(file, at + 4 * k);
        }
        m_directory = chain(u32(file, 0x30), -1);
        m_miniFat = chain(u32(file, 0x3C), -1);
        if (m_directory.size() >= 128)
            m_miniStream = chain(u32(m_directory, 0x74), u32(m_directory, 0x78));
    }

    // A stream of the root storage by name; empty when there is none.
    QByteArray stream(const QString& name) const {
        for (qsizetype at = 0; at + 128 <= m_directory.size(); at += 128) {
            const int bytes = std::min<int>(u16(m_directory, at + 0x40), 64);
            if (m_directory[at + 0x42] != 2 || bytes < 2)
                continue;
            QString entry;
            for (int i = 0; i + 1 < bytes - 1; i += 2)
                entry += QChar(u16(m_directory, at + i));
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(m_directory, at + 0x74);
            const quint32 size = u32(m_directory, at + 0x78);
            return size < m_cutoff ? miniChain(start, size) : chain(start, size);
        }
        return {};
    }

private:
    qsizetype offsetOf(quint32 sector) const {
        const qint64 at = (static_cast<qint64>(sector) + 1) * m_sector;
        return sector >= kEndOfChain - 8 || at + m_sector > m_file.size() ? -1 : at;
    }
    QByteArray chain(quint32 sector, qint64 size) const {
        size = std::min<qint64>(size, m_file.size());
        QByteArray out;
        for (int n = 0; n < kMaxChain && sector < kEndOfChain - 8; ++n) {
            const qsizetype at = offsetOf(sector);
            // No stream is larger than its file: a looping chain ends there.
            if (at < 0 || (size >= 0 && out.size() >= size) || out.size() > m_file.size())
                break;
            out += m_file.mid(at, m_sector);
            sector = sector < static_cast<quint32>(m_fat.size()) ? m_fat[sector] : kEndOfChain;
        }
        return size >= 0 ? out.left(size) : out;
    }
    QByteArray miniChain(quint32 sector, qint64 size) const {
        size = std::min<qint64>(size, m_miniStream.size());
        QByteArray out;
        for (int n = 0; n < kMaxChain && sector < kEndOfChain - 8 && out.size() < size; ++n) {
            const qint64 at = static_cast<qint64>(sector) * m_mini;
            if (at + m_mini > m_miniStream.size())
                break;
            out += m_miniStream.mid(at, m_mini);
            sector = u32(m_miniFat, 4 * static_cast<qsizetype>(sector));
        }
        return out.left(size);
    }

    const QByteArray& m_file;
    int m_sector = 512;
    int m_mini = 64;
    quint32 m_cutoff = 4096;
    QList<quint32> m_fat;
    QByteArray m_directory;
    QByteArray m_miniFat;
    QByteArray m_miniStream;
};

// A BIFF8 text: its characters either one byte each (Latin-1) or two (UTF-16).
QString biffText(const QByteArray& b, qsizetype at, int count, bool wide) {
    QString out;
    for (int i = 0; i < count; ++i) {
        const qsizetype p = at + (wide ? 2 * i : i);
        if (p + (wide ? 2 : 1) > b.size())
            break;
        out += wide ? QChar(u16(b, p)) : QChar(static_cast<unsigned char>(b[p]));
    }
    return out;
}
}  // namespace

QHash<QString, QMap<QPair<int, int>, XlsxCell>> xlsFormulaValues(const QByteArray& file) {
    QHash<QString, QMap<QPair<int, int>, XlsxCell>> out;
    const Compound compound(file);
    const QByteArray book = compound.stream(QStringLiteral("Workbook"));
    // The sheets: their names and where their records begin.
    QList<QPair<QString, quint32>> sheets;
    qsizetype at = 0;
    while (at + 4 <= book.size()) {
        const quint16 id = u16(book, at);
        const quint16 length = u16(book, at + 2);
        const qsizetype data = at + 4;
        if (data + length > book.size())
            break;                                                 // a record cut short
        if (id == 0x0085 && length >= 8 && sheets.size() < 256) {  // BOUNDSHEET
            const int count = static_cast<unsigned char>(book[data + 6]);
            const bool wide = book[data + 7] & 1;
            sheets << qMakePair(biffText(book, data + 8, count, wide), u32(book, data));
        }
        if (id == 0x000A)  // the end of the workbook globals
            break;
        at = data + length;
    }
    for (const auto& [name, start] : sheets) {
        QMap<QPair<int, int>, XlsxCell>& cells = out[name];
        QPair<int, int> pendingText(-1, -1);  // a formula whose text follows in a STRING record
        at = start;
        while (at + 4 <= book.size()) {
            const quint16 id = u16(book, at);
            const quint16 length = u16(book, at + 2);
            const qsizetype data = at + 4;
            at = data + length;
            if (id == 0x000A || at > book.size())
                break;
            if (id == 0x0006 && length >= 20) {  // FORMULA: row, column, format, result
                const QPair<int, int> cell(u16(book, data), u16(book, data + 2));
                pendingText = {-1, -1};
                XlsxCell value;
                // The formula's tokens; the last one a concatenation means a text result.
                const int tokens = u16(book, data + 20);
                const bool textResult =
                    tokens > 0 && 22 + tokens <= length && book[data + 21 + tokens] == 0x08;
                if (u16(book, data + 12) != 0xFFFF) {
                    double number = 0;
                    std::memcpy(&number, book.constData() + data + 6, sizeof number);
                    value.kind = XlsxCell::Number;
                    value.number = number;
                    value.text = QString::number(number, 'g', 15);
                    // Some programs keep no text result, only 0: the value is not known.
                    if (textResult && number == 0) {
                        value.kind = XlsxCell::Formula;
                        value.text.clear();
                    }
                } else if (book[data + 6] == 0) {
                    pendingText = cell;
                    continue;
                } else if (book[data + 6] == 1) {
                    value.kind = XlsxCell::Boolean;
                    value.number = book[data + 8] ? 1 : 0;
                } else {
                    continue;  // an error or an empty result
                }
                cells.insert(cell, value);
            } else if (id == 0x0207 && length >= 3 && pendingText.first >= 0) {  // STRING
                XlsxCell value;
                value.kind = XlsxCell::Text;
                value.text = biffText(book, data + 3, u16(book, data), book[data + 2] & 1);
                cells.insert(pendingText, value);
                pendingText = {-1, -1};
            }
        }
    }
    return out;
}

}  // namespace office
