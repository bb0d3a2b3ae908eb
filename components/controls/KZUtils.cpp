/*
 * Keeps process-wide settings in file-local globals: the application directory, the language and
 * input modes, the configured label and line colours, an input-mode listener and a list of
 * localisation rules. The path helpers build on AppDir. The INI helpers open the file on each
 * call. LocalizeForm walks every descendant of a form, gives each registered rule first claim on
 * it and otherwise converts the text of standard Qt widgets and actions through ConvertText.
 */
#include "components/controls/KZUtils.h"

#include "platform/text/IniFile.h"
#include "platform/text/TextConvert.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

namespace {
// Empty means AppDir falls back to the executable's directory; once set it always ends with '/'.
QString g_appDir;
int g_languageMode = 0;
int g_inputMode = 0;
QColor g_labelColor(Qt::black);
QColor g_lineColor(Qt::gray);
// Called by CycleInputMode with the new mode's name; when empty, nothing is told.
std::function<void(const QString&)> g_inputModeListener;

// A function-local static is built on first use, so rules can be registered from other static
// initialisers.
std::vector<LocalizeRule>& rules() {
    static std::vector<LocalizeRule> r;
    return r;
}

// A label whose text colour is exactly this green gets the configured label colour when it is
// localised.
const QColor kMarker(0, 0x80, 0);  // clGreen asks for the configured label colour

// Only the first matching class is handled, then true is returned; any other object is left
// untouched and gives false.
bool localizeStandard(QObject* o) {
    if (auto* l = qobject_cast<QLabel*>(o)) {
        l->setText(ConvertText(l->text()));
        QPalette p = l->palette();
        if (p.color(QPalette::WindowText) == kMarker) {
            p.setColor(QPalette::WindowText, ConfiguredLabelColor());
            l->setPalette(p);
        }
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        b->setText(ConvertText(b->text()));
        return true;
    }
    if (auto* g = qobject_cast<QGroupBox*>(o)) {
        g->setTitle(ConvertText(g->title()));
        return true;
    }
    if (auto* t = qobject_cast<QTabWidget*>(o)) {
        for (int i = 0; i < t->count(); ++i)
            t->setTabText(i, ConvertText(t->tabText(i)));
        return true;
    }
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setText(ConvertText(a->text()));
        return true;
    }
    return false;
}
}  // namespace

QString AppDir() {
    if (g_appDir.isEmpty())
        return QCoreApplication::applicationDirPath() + u'/';
    return g_appDir;
}

void SetAppDir(const QString& dir) {
    // Adds '/' unless the value is empty or already ends in one, so "data" becomes "data/"; empty
    // restores the executable-directory fallback.
    g_appDir = dir.isEmpty() || dir.endsWith(u'/') ? dir : dir + u'/';
}

QString AppPath(const QString& name) {
    return AppDir() + name;
}

text::NameCodes GetNameCodes(const QString& name) {
    // The dictionary file is always looked up in the application directory.
    return text::ImeDictionary::forFile(AppPath(QStringLiteral("Ime.DCT"))).codes(name);
}

void IniWriteString(const QString& file, const QString& section, const QString& key,
                    const QString& value) {
    text::IniFile ini(file);
    ini.setValue(section, key, value);
    // Each write is saved at once.
    ini.save();
}

QVariant IniReadValue(const QString& file, const QString& section, const QString& key,
                      const QVariant& def) {
    const text::IniFile ini(file);
    QString s = ini.value(section, key);
    // Drops an inline comment: everything from the first '#' or '*' goes, then the whitespace, so
    // " 12 # rows" gives "12".
    if (!s.isEmpty()) {
        int cut = -1;
        for (int i = 0; i < s.size(); ++i)
            if (s[i] == u'#' || s[i] == u'*') {
                cut = i;
                break;
            }
        if (cut >= 0)
            s.truncate(cut);
        s = s.trimmed();
    }
    // A missing value, an empty one or one that is only a comment gives back the default
    // unchanged.
    if (s.isEmpty())
        return def;
    // The type of the default picks the conversion: a number that does not parse becomes 0, Bool
    // is true only for 1, and a date uses only its first ten characters.
    switch (def.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UChar:
        case QMetaType::LongLong:
            return s.toInt();
        case QMetaType::Double:
        case QMetaType::Float:
            return s.toDouble();
        case QMetaType::QDate:
            return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime:
            return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::Bool:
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
    // Only mode 3 converts; every other mode passes the text through.
    return g_languageMode == 3 ? GBToBig5(s) : s;
}

int InputMode() {
    return g_inputMode;
}
void SetInputMode(int mode) {
    // Any mode outside 0..3 falls back to 0.
    g_inputMode = (mode >= 0 && mode <= 3) ? mode : 0;
}

QString InputModeName(int mode) {
    switch (mode) {
        case 0:
            return QStringLiteral("拼音");
        case 1:
            return QStringLiteral("五笔");
        case 2:
            return QStringLiteral("五笔划");
        default:
            return QStringLiteral("标准");
    }
}

QString InputModeColumn(int mode) {
    switch (mode) {
        case 0:
            return QStringLiteral("Py");
        case 1:
            return QStringLiteral("WB");
        case 2:
            return QStringLiteral("WBH");
        default:
            return {};
    }
}

void CycleInputMode() {
    // 3 wraps back to 0, so the four modes cycle.
    g_inputMode = (g_inputMode + 1) % 4;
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

void RegisterLocalizeRule(LocalizeRule rule) {
    rules().push_back(std::move(rule));
}

// A null form is ignored. findChildren is recursive, so nested widgets and actions are reached
// too.
void LocalizeForm(QWidget* form) {
    if (!form)
        return;
    form->setWindowTitle(ConvertText(form->windowTitle()));
    const QList<QObject*> children = form->findChildren<QObject*>();
    for (QObject* o : children) {
        bool handled = false;
        // Registered rules first: they belong to more specific classes.
        for (const LocalizeRule& r : rules())
            if ((handled = r(o)))
                break;
        // Standard handling runs only when no rule has claimed the object.
        if (!handled)
            localizeStandard(o);
    }
}
