#include "menu/menu_items.h"

#include <cstring>

namespace tutormenu {

MenuItem menu_items[kItemSlots + 1];

namespace {

// Each text is centred in 60 columns and has one blank more, which the slot does not keep.
constexpr char kItem1[] = "                   Edytor Turbo Pascala                      ";
constexpr char kItem2[] = "          Podstawy programowania w Turbo Pascalu             ";
constexpr char kItem3[] = "                   Opis biblioteki CRT                       ";
constexpr char kItem4[] = "      Pliki, katalogi, liczby losowe, ekran, klawiatura      ";
constexpr char kItem5[] = "                  Opis biblioteki GRAPH                      ";
constexpr char kItem6[] = "                         Koniec                              ";
static_assert(sizeof(kItem1) == 62 && sizeof(kItem2) == 62 && sizeof(kItem3) == 62 &&
              sizeof(kItem4) == 62 && sizeof(kItem5) == 62 && sizeof(kItem6) == 62);

constexpr const char* kItemTexts[kItemCount] = {kItem1, kItem2, kItem3, kItem4, kItem5, kItem6};

// Item 1 is the editor, whose text is the second file; item 2 the basics, in the first.
constexpr const char* kTopicFiles[kItemCount - 1] = {
    "text02.tp", "text01.tp", "text03.tp", "text04.tp", "text05.tp"};

}  // namespace

void clear_items() {
    for (MenuItem& item : menu_items) {
        item.length = 0;
    }
}

void fill_items() {
    for (int n = 1; n <= kItemCount; ++n) {
        MenuItem& item = menu_items[n];
        std::memcpy(item.text, kItemTexts[n - 1], kItemRoom);
        item.length = kItemRoom;
    }
}

const char* topic_file(int16_t item) {
    if (item < 1 || item >= kItemCount) {
        return nullptr;
    }
    return kTopicFiles[item - 1];
}

}  // namespace tutormenu
