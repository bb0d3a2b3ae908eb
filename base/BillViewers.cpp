/*
 * Keeps one viewer per number prefix in a static map keyed in upper case; registering a prefix
 * again replaces its viewer.
 */
#include "base/BillViewers.h"

#include <QHash>

namespace bill {

namespace {
QHash<QString, Viewer>& viewers() {
    static QHash<QString, Viewer> v;
    return v;
}
}  // namespace

void registerViewer(const QString& prefix, Viewer viewer) {
    viewers().insert(prefix.toUpper(), std::move(viewer));
}

void registerViewer(const QString& prefix, std::function<bool(const QString& billNo)> viewer) {
    if (!viewer) {
        viewers().insert(prefix.toUpper(), {});
        return;
    }
    registerViewer(prefix,
                   Viewer([v = std::move(viewer)](const QString& no, ViewMode) { return v(no); }));
}

bool viewBill(const QString& billNo, ViewMode mode) {
    // Only the number's first two characters, upper-cased, are looked up; a stored empty viewer
    // gives false like an unknown prefix.
    const auto it = viewers().constFind(billNo.left(2).toUpper());
    return it != viewers().constEnd() && *it && (*it)(billNo, mode);
}

void clearViewers() {
    viewers().clear();
}

}  // namespace bill
