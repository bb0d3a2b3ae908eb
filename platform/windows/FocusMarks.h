#pragma once

namespace ui {

// Makes every control with the focus draw its focus frame, however the focus came to it: the
// desktop style draws it only after Tab, and a button focused by Enter, a click or a closed
// message box would otherwise take the next Enter unseen. Called once after the application
// object exists.
void InstallFocusMarks();

}  // namespace ui
