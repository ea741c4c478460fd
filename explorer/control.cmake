# kalderon's control side (start-up, mode choice, view geometry, zoom box, history) and the
# program itself.
add_library(kalderon_control STATIC
  ${CMAKE_CURRENT_LIST_DIR}/boundaries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/box_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/current_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mode_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mode_switch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_modes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_history.cpp)
target_link_libraries(kalderon_control PUBLIC kalderon_view_state kalderon_engine pc)

pc_add_program(kalderon SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp
               LIBS kalderon_control kalderon_engine kalderon_view_state)
