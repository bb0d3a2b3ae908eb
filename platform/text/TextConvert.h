#pragma once

#include <QString>

namespace text {

// Simplified to traditional Chinese through OpenCC; the text unchanged when OpenCC is missing.
QString toTraditional(const QString& s);

}  // namespace text
