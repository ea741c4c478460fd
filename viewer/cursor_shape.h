// The text cursor's shape, set through the video BIOS.
#pragma once

namespace lektor {

void hide_cursor();  // start line 15, end line 0
void show_cursor();  // start line 11, end line 12

}  // namespace lektor
