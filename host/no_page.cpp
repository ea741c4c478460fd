// A build without the page (every native one): the page is never available.
#include "host/front_ends.h"

namespace host {

bool page_available() { return false; }
bool open_page(pc::Machine&) { return false; }
void close_page(pc::Machine&) {}
void join_page(pc::Machine&) {}

}  // namespace host
