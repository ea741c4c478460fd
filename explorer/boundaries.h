// The edges of the current view, written over the picture on Tab.
#pragma once

namespace kalderon {

void show_boundaries();

}  // namespace kalderon
