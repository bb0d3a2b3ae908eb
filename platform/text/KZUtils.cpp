/*
 * Holds free helpers of the component library, most of them thin wrappers over the text classes.
 * Program-wide settings (program folder, language mode, input mode, colours and the input-mode
 * listener) live in file-local globals that start-up sets and the getters read. The INI helpers
 * open the file afresh on every call. IniWriteString also saves on every call, so repeated writes
 * reread and rewrite the whole file.
 */
#include "platform/text/KZUtils.h"

#include "platform/text/IniFile.h"
#include "platform/text/TextConvert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {
QString g_appDir;
int g_languageMode = 0;
int g_inputMode = 0;
QColor g_labelColor(Qt::black);
QColor g_lineColor(Qt::gray);
std::function<void(const QString&)> g_inputModeListener;

}  // namespace

QString AppDir() {
    // An unset folder falls back to the executable's folder, and SetAppDir with an empty text
    // returns to that fallback.
    if (g_appDir.isEmpty())
        return QCoreApplication::applicationDirPath() + u'/';
    return g_appDir;
}

void SetAppDir(const QString& dir) {
    g_appDir = dir.isEmpty() || dir.endsWith(u'/') ? dir : dir + u'/';
}

QString AppPath(const QString& name) {
    return AppDir() + name;
}

text::NameCodes GetNameCodes(const QString& name) {
    // forFile loads the dictionary once per path, so only the first call reads the file.
    return text::ImeDictionary::forFile(AppPath(QStringLiteral("Ime.DCT"))).codes(name);
}

void IniWriteString(const QString& file, const QString& section, const QString& key,
                    const QString& value) {
    text::IniFile ini(file);
    ini.setValue(section, key, value);
    ini.save();
}

QVariant IniReadValue(const QString& file, const QString& section, const QString& key,
                      const QVariant& def) {
    const text::IniFile ini(file);
    QString s = ini.value(section, key);
    if (!s.isEmpty()) {
        int cut = -1;
        // A note after the value is cut at its first "#" or "*", so "12 # note" reads as 12.
        for (int i = 0; i < s.size(); ++i)
            if (s[i] == u'#' || s[i] == u'*') {
                cut = i;
                break;
            }
        if (cut >= 0)
            s.truncate(cut);
        s = s.trimmed();
    }
    if (s.isEmpty())
        return def;
    switch (def.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UChar:
        case QMetaType::LongLong:
            // Text that is no number converts to 0 rather than to def.
            return s.toInt();
        case QMetaType::Double:
        case QMetaType::Float:
            return s.toDouble();
        case QMetaType::QDate:
            return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime:
            return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::Bool:
            // Only a number equal to 1 is true; "true" or "yes" give false.
            return s.toInt() == 1;
        default:
            return s;
    }
}

int LanguageMode() {
    return g_languageMode;
}
void SetLanguageMode(int mode) {
    g_languageMode = mode;
}

QString GBToBig5(const QString& s) {
    return text::toTraditional(s);
}

QString ConvertText(const QString& s) {
    return g_languageMode == 3 ? GBToBig5(s) : s;
}

int InputMode() {
    return g_inputMode;
}
void SetInputMode(int mode) {
    // Any number outside 0 to 3 becomes 0, so CycleInputMode starts from a mode in range.
    g_inputMode = (mode >= 0 && mode <= 3) ? mode : 0;
}

namespace {
// The look-up modes 0 to 2 by their number, with their search-code column; the last is every
// other number.
struct InputModeNames {
    const char16_t* name;
    const char16_t* column;
};
constexpr InputModeNames kInputModes[] = {
    {u"拼音", u"Py"}, {u"五笔", u"WB"}, {u"五笔划", u"WBH"}, {u"标准", nullptr}};

const InputModeNames& inputModeNames(int mode) {
    // Mode 3 and every out-of-range number share the last entry, whose null column makes
    // InputModeColumn empty.
    return kInputModes[mode >= 0 && mode <= 2 ? mode : 3];
}
}  // namespace

QString InputModeName(int mode) {
    return QString::fromUtf16(inputModeNames(mode).name);
}

QString InputModeColumn(int mode) {
    const char16_t* column = inputModeNames(mode).column;
    return column ? QString::fromUtf16(column) : QString();
}

void CycleInputMode() {
    g_inputMode = (g_inputMode + 1) % 4;
    // The listener hears each cycle with the new mode's name, for example 五笔 after 拼音.
    // SetInputMode does not call it.
    if (g_inputModeListener)
        g_inputModeListener(InputModeName(g_inputMode));
}

void SetInputModeListener(std::function<void(const QString&)> listener) {
    g_inputModeListener = std::move(listener);
}

QColor ConfiguredLabelColor() {
    return g_labelColor;
}
QColor ConfiguredLineColor() {
    return g_lineColor;
}
void SetConfiguredColors(const QColor& label, const QColor& line) {
    g_labelColor = label;
    g_lineColor = line;
}

QString ReplaceAllText(const QString& text, const QString& find, const QString& replacement) {
    // A replacement that contains find would be matched again on the next scan, so such a call
    // changes nothing.
    if (find.isEmpty() || replacement.contains(find, Qt::CaseInsensitive))
        return text;
    // Only ASCII letters are upper-cased, one character for one, so positions in the folded copy
    // are positions in result.
    auto fold = [](QString s) {
        for (QChar& c : s)
            if (c.unicode() < 128)
                c = c.toUpper();
        return s;
    };
    const QString key = fold(find);
    QString result = text;
    // Each pass folds the text and searches from the start again after the previous replacement.
    for (qsizetype at = fold(result).indexOf(key); at >= 0; at = fold(result).indexOf(key))
        result.replace(at, find.size(), replacement);
    return result;
}

QString TranslateDBError(const QString& message) {
    static const struct {
        const char16_t* text;
        const char16_t* chinese;
        bool whole;
    } table[] = {
        {u"must have a value", u"值不能为空", false},
        {u"duplicate key", u"主键字段不得重复!", true},
        {u"UNIQUE constraint failed", u"主键字段不得重复!", true},  // the engine's own words
        {u"not a valid float", u"您输入的数字不合法", false},
        {u"Key violation", u"主键字段不得重复", false},
        {u"is not a valid date and time", u"您输入的日期不合法", false},
        {u"Dataset not in edit or insert mode", u"非编辑状态不能编辑", false},
    };
    QString result = message;
    for (const auto& row : table) {
        const QString text = QString::fromUtf16(row.text);
        if (!message.contains(text, Qt::CaseSensitive))
            continue;
        const QString chinese = QString::fromUtf16(row.chinese);
        // The first row whose English text occurs wins. A whole row replaces the entire message,
        // the others only that part, so "Field Name must have a value" ends as "字段 Name 值不能为空"
        // after the final step.
        result = row.whole ? chinese : QString(message).replace(text, chinese);
        break;
    }
    return ReplaceAllText(result, QStringLiteral("Field"), QStringLiteral("字段"));
}

bool IsInCommaList(const QString& list, const QString& item) {
    // Entries are not trimmed: "a, b" holds " b" but not "b". An empty list is one empty entry, so
    // it matches an empty item.
    const QStringList entries = list.split(u',');
    for (const QString& e : entries)
        if (e.compare(item, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool FileHasAttr(const QString& name, int bits) {
    const QFileInfo info(name);
    int attrs = 0;
    if (info.exists()) {
        // An existing plain file always counts as faArchive, and a folder as faDirectory.
        attrs |= info.isDir() ? faDirectory : faArchive;
        if (!info.isWritable())
            attrs |= faReadOnly;
        if (info.isHidden())
            attrs |= faHidden;
    }
    return (attrs & bits) == bits;
}

void CopyFileTo(const QString& source, const QString& destination) {
    QString dest = QFileInfo(destination).absoluteFilePath();
    if (FileHasAttr(dest, faDirectory))
        dest = QDir(dest).filePath(QFileInfo(source).fileName());
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("打开文件错误");
    QFile out(dest);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("创建文件出错");
    constexpr qint64 kBuffer = 8192;
    for (;;) {
        const QByteArray chunk = in.read(kBuffer);
        out.write(chunk);
        // A chunk shorter than the buffer marks the end, so a file whose size is a multiple of
        // 8192 ends with one empty read.
        if (chunk.size() < kBuffer)
            break;
    }
}
