// Precompiled header of the window targets: the logic's and Qt Widgets.
#pragma once
#include "pch.h"
#ifdef __cplusplus
#include <QtWidgets>
#endif
