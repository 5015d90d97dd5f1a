# The Face and Info dialogs as Win32 windows, over the core's dialog logic.
add_library(velmorant_win32_dialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/win32_dialog_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_dialog_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_dialog_color_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_dialog_glass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_dialog_shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_face_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_info_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_dialog_host.cpp
)
target_compile_definitions(velmorant_win32_dialogs PUBLIC UNICODE _UNICODE _WIN32_WINNT=0x0A00
                           WINVER=0x0A00 NOMINMAX)
# dwmapi and the Vista parts of uxtheme are looked up at run time.
target_link_libraries(velmorant_win32_dialogs
                      PUBLIC velmorant_core
                      PRIVATE comctl32 comdlg32 shell32 gdi32 user32 velmorant_warnings)
