// Precompiled header of the logic targets: the Qt and standard headers most files include, and no
// widget header.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <QtGui>
#include <QtSql>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#endif
