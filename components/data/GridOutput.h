#pragma once

#include <functional>

class TKZCustomDBGrid;

// The check a grid's rows pass before its title menu gives them out (数据输出, 数据图表): the
// window the grid stands in sets it (its print right, every row read); false stops the command.
void SetGridOutputCheck(TKZCustomDBGrid* grid, std::function<bool()> check);
// True when the grid has no check or its check passes.
bool GridOutputAllowed(TKZCustomDBGrid* grid);
