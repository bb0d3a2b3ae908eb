#include "platform/text/ImeDictionary.h"

#include "platform/text/Gbk.h"

#include <QFile>
#include <QMutex>
#include <memory>

namespace text {

namespace {
QChar letterAt(const QByteArray& line, int pos) {
    if (line.size() <= pos)
        return {};
    const char c = line[pos];
    if (c == ' ' || c == '\t' || static_cast<unsigned char>(c) >= 0x80)
        return {};
    return QChar::fromLatin1(c);
}

struct Cache {
    QMutex mutex;
    QHash<QString, std::shared_ptr<ImeDictionary>> dicts;
};
Cache& cache() {
    static Cache c;
    return c;
}
}  // namespace

const ImeDictionary& ImeDictionary::forFile(const QString& path) {
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    auto it = c.dicts.find(path);
    if (it == c.dicts.end()) {
        auto d = std::make_shared<ImeDictionary>();
        d->load(path);
        it = c.dicts.insert(path, d);
    }
    return *it.value();
}

void ImeDictionary::clearCache() {
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    c.dicts.clear();
}

void ImeDictionary::load(const QString& path) {
    QFile f(path);
    if (!f.exists()) {
        m_error = QStringLiteral("找不到输入码字典文件");
        return;
    }
    // The real dictionary is under 1 MB; anything far larger is not one.
    constexpr qint64 kMaxBytes = 64 * 1024 * 1024;
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxBytes) {
        m_error = QStringLiteral("无法读取输入码字典文件");
        return;
    }
    read(f.readAll());
}

ImeDictionary ImeDictionary::fromBytes(const QByteArray& bytes) {
    ImeDictionary d;
    d.read(bytes);
    return d;
}

namespace {
// A line of the dictionary: the character, then at least four blanks and only blanks and code
// letters. Anything else means the file is not a dictionary, however few lines it has.
bool isDictionaryLine(const QByteArray& line) {
    if (line.size() < 7 || !line.mid(2, 4).trimmed().isEmpty() || line.mid(2, 4).contains('\t'))
        return false;
    for (qsizetype i = 6; i < line.size(); ++i) {
        const char c = line[i];
        if (c != ' ' && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}
}  // namespace

void ImeDictionary::read(const QByteArray& all) {
    const QString damaged = QStringLiteral("输入码字典文件已损坏(没有可用的汉字)");
    for (QByteArray line : all.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QString ch = fromGbk(line.left(2));
        const auto ucs = ch.toUcs4();
        if (!isDictionaryLine(line) || ucs.size() != 1 || ucs[0] < 0x80) {
            m_codes.clear();
            m_error = damaged;
            return;
        }
        if (m_codes.contains(ucs[0]))
            continue;  // the first line of a character counts
        const ImeCodes codes{letterAt(line, 6), letterAt(line, 12), letterAt(line, 36)};
        if (codes.wb.isNull() && codes.wbh.isNull() && codes.py.isNull())
            continue;
        m_codes.insert(ucs[0], codes);
    }
    if (m_codes.isEmpty())
        m_error = damaged;
}

NameCodes ImeDictionary::codes(const QString& name) const {
    NameCodes out;
    // Per character: a Latin letter or digit adds nothing and shifts nothing.
    for (char32_t c : name.toUcs4()) {
        auto it = m_codes.constFind(c);
        if (it == m_codes.constEnd())
            continue;
        if (!it->py.isNull())
            out.py += it->py;
        if (!it->wbh.isNull())
            out.wbh += it->wbh;
        if (!it->wb.isNull())
            out.wb += it->wb;
    }
    return out;
}

}  // namespace text
