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

void ImeDictionary::read(const QByteArray& all) {
    for (QByteArray line : all.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() < 2)
            continue;
        const QString ch = fromGbk(line.left(2));
        const auto ucs = ch.toUcs4();
        if (ucs.size() != 1 || ucs[0] < 0x80 || m_codes.contains(ucs[0]))
            continue;  // the first line of a character counts
        m_codes.insert(ucs[0], ImeCodes{letterAt(line, 6), letterAt(line, 12), letterAt(line, 36)});
    }
    if (m_codes.isEmpty())
        m_error = QStringLiteral("输入码字典文件已损坏(没有可用的汉字)");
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
