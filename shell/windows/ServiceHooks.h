#pragma once

// Fills the registries through which lower folders reach windows and data of higher ones: the
// category and supplier pickers, the report functions, the look-up window's databases, the grids'
// layout save.
void InstallServiceHooks();
