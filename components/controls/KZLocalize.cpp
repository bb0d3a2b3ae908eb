/*
 * Runs a text-conversion pass over a window, sending its caption and every descendant object
 * through ConvertText. Rules added with RegisterLocalizeRule are kept in one function-local list
 * and tried in registration order for each child. The first rule that returns true ends the search
 * for that child. Only when no rule takes a child do the built-in cases for labels, buttons, group
 * boxes, tab widgets and actions run. Each LocalizeForm call reads the list as it stands, so rules
 * must be registered before the forms they should affect are localized.
 */
#include "components/controls/KZLocalize.h"

#include "platform/text/KZUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>
#include <vector>

namespace {

// A function-local static exists from its first use, so registrations made during start-up never
// depend on the static initialisation order across files.
std::vector<LocalizeRule>& rules() {
    static std::vector<LocalizeRule> r;
    return r;
}

// Only a label whose text colour is exactly this green is recoloured to ConfiguredLabelColor;
// labels with any other colour keep their palette.
const QColor kMarker(0, 0x80, 0);  // clGreen asks for the configured label colour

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

void RegisterLocalizeRule(LocalizeRule rule) {
    rules().push_back(std::move(rule));
}

void LocalizeForm(QWidget* form) {
    if (!form)
        return;
    form->setWindowTitle(ConvertText(form->windowTitle()));
    // findChildren searches recursively, so nested widgets are included. The list is captured
    // before the loop, so objects a rule creates during the pass are not visited.
    const QList<QObject*> children = form->findChildren<QObject*>();
    for (QObject* o : children) {
        bool handled = false;
        // Registered rules first: they belong to more specific classes.
        for (const LocalizeRule& r : rules())
            if ((handled = r(o)))
                break;
        if (!handled)
            localizeStandard(o);
    }
}
