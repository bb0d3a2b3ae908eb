#pragma once

namespace ui {

// Makes the message boxes of the service windows of their own (a program with windows calls it
// once at start).
void installStandardMessages();

}  // namespace ui
