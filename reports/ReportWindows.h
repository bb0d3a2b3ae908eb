#pragma once

#include <QApplication>
#include <QWidget>
#include <functional>

namespace reports {

// Opens a report window once or brings the open one up. The main window lives higher up, so
// start-up sets its way of showing an MDI child here; unset (tests), a window of the class that
// is already shown is brought up, otherwise a new top-level one is shown.
using ChildShower =
    std::function<QWidget*(const QMetaObject& cls, const std::function<QWidget*()>& make)>;
ChildShower& ChildWindows();

template <class T>
T* ShowReport() {
    const auto make = [] { return static_cast<QWidget*>(new T); };
    if (ChildWindows())
        return static_cast<T*>(ChildWindows()(T::staticMetaObject, make));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
            t->raise();
            return t;
        }
    QWidget* w = make();
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return static_cast<T*>(w);
}

}  // namespace reports
