/*
 * Holds the view's edges in fixed point, starting out as the same whole set that set_default_view
 * restores.
 */
#include "explorer/current_view.h"

namespace kalderon {

int32_t xmin = -2 * kFixedOne;
int32_t xmax = kFixedOne;
int32_t ymin = -3 * (kFixedOne / 2);
int32_t ymax = 3 * (kFixedOne / 2);
int32_t fixed_scale = kFixedOne;

void set_default_view() {
    xmin = -8 << 27;  // -2.0
    xmax = 1 << 29;   // 1.0
    ymin = -6 << 27;  // -1.5
    ymax = 6 << 27;   // 1.5
}

}  // namespace kalderon
