#pragma once

#include <QString>
#include <functional>

// Reports, money bills and finders open a saved bill read-only by its number. The bill windows
// live in higher folders, so start-up registers one viewer per number prefix here.
namespace bill {

// How the bill window shows a bill opened from elsewhere: from a report it can still be printed;
// from a partner's statement it is only looked at (no navigation, no printing).
enum class ViewMode { Report, Statement };

// Opens the bill with this number read-only; false when it could not be shown.
using Viewer = std::function<bool(const QString& billNo, ViewMode mode)>;

// The viewer of the bills whose numbers begin with prefix ("JH", "XS", ...; case ignored).
void registerViewer(const QString& prefix, Viewer viewer);
// A viewer that shows every bill the same way.
void registerViewer(const QString& prefix, std::function<bool(const QString& billNo)> viewer);
// Opens a bill through the viewer of its prefix; false when no viewer knows the prefix.
bool viewBill(const QString& billNo, ViewMode mode = ViewMode::Report);
// Forgets every viewer (tests).
void clearViewers();

}  // namespace bill
