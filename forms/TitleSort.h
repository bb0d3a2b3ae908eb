#pragma once

// The title sort lives with the grids now; this name stays for the windows that include it here.
#include "components/data/TitleSort.h"
