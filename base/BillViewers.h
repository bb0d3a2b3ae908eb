#pragma once

#include <QString>
#include <functional>

// Reports, money bills and finders open a saved bill read-only by its number. The bill windows
// live in higher folders, so start-up registers one viewer per number prefix here.
namespace bill {

// Opens the bill with this number read-only; false when it could not be shown.
using Viewer = std::function<bool(const QString& billNo)>;

// The viewer of the bills whose numbers begin with prefix ("JH", "XS", ...; case ignored).
void registerViewer(const QString& prefix, Viewer viewer);
// Opens a bill through the viewer of its prefix; false when no viewer knows the prefix.
bool viewBill(const QString& billNo);
// Forgets every viewer (tests).
void clearViewers();

}  // namespace bill
