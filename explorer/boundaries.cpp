/*
 * Prints the four edges of the current view as decimals, dividing each fixed-point value by
 * fixed_scale in double so that the fraction survives.
 */
#include "explorer/boundaries.h"

#include "explorer/current_view.h"
#include "pc/console.h"

namespace kalderon {

void show_boundaries() {
    const double scale = fixed_scale;
    pc::dos_printf(" The Current Screen Boundaries are: \n");
    pc::dos_printf("     Xmin = %12.9f \n", xmin / scale);
    pc::dos_printf("     Xmax = %12.9f \n", xmax / scale);
    pc::dos_printf("     Ymin = %12.9f \n", ymin / scale);
    pc::dos_printf("     Ymax = %12.9f \n", ymax / scale);
}

}  // namespace kalderon
