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

bool viewBill(const QString& billNo) {
    const auto it = viewers().constFind(billNo.left(2).toUpper());
    return it != viewers().constEnd() && *it && (*it)(billNo);
}

void clearViewers() {
    viewers().clear();
}

}  // namespace bill
