// The information box shown on Enter.
#pragma once

namespace lektor {

// Draws the box over the page and waits until a key is waiting, without taking it. The box
// stays on the screen until the page is drawn again; black on black is left in force.
void show_info();

}  // namespace lektor
