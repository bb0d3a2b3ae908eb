#pragma once

#include <functional>

class QObject;
class QWidget;

// The text pass over a window: its caption and, for every child, the first registered rule that
// accepts it. Component classes register their own rules at start-up.
using LocalizeRule = std::function<bool(QObject*)>;  // true: handled
void RegisterLocalizeRule(LocalizeRule rule);
void LocalizeForm(QWidget* form);
