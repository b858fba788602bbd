# The automation platform on Windows: UI Automation over COM and the Win32 calls, its tests under Wine against
# a scripted UI Automation of our own, and the check of our interface declarations against Wine's IDL.
# Every target here compiles with warnings as errors, whatever the build's setting.

add_library(tinkerly_automation_windows STATIC uia_win.cpp uia_os_win.cpp)
tinkerly_target(tinkerly_automation_windows)
target_compile_options(tinkerly_automation_windows PRIVATE -Werror)
target_link_libraries(tinkerly_automation_windows PUBLIC tinkerly_process Threads::Threads
  PRIVATE ole32 oleaut32 uuid shell32 secur32 advapi32 user32)

add_library(tinkerly_scripted_uia STATIC testing/scripted_uia.cpp testing/scripted_patterns.cpp)
tinkerly_target(tinkerly_scripted_uia)
target_compile_options(tinkerly_scripted_uia PRIVATE -Werror)
target_link_libraries(tinkerly_scripted_uia PUBLIC ole32 oleaut32 uuid)

tinkerly_test(uia_win_test SOURCES uia_win_test.cpp uia_os_win_test.cpp
  LIBS tinkerly_automation_windows tinkerly_scripted_uia tinkerly_a11y_backend tinkerly_a11y_rules)
target_compile_options(uia_win_test PRIVATE -Werror)
set_tests_properties(uia_win_test PROPERTIES TIMEOUT 60)

# The second declaration: the header MinGW's widl makes from the IDL of Debian's libwine-dev.
find_program(TINKERLY_WIDL NAMES ${TINKERLY_MINGW_HOST}-widl x86_64-w64-mingw32-widl widl REQUIRED)
find_path(TINKERLY_WINE_IDL_DIR uiautomationclient.idl PATHS /usr/include/wine/wine/windows
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TINKERLY_WINE_IDL_DIR)
  message(FATAL_ERROR "Wine's uiautomationclient.idl is missing: install libwine-dev (scripts/setup does)")
endif()
set(widl_dir ${CMAKE_CURRENT_BINARY_DIR}/widl)
add_custom_command(
  OUTPUT ${widl_dir}/uiautomationcore.h ${widl_dir}/uiautomationclient.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${widl_dir}
  COMMAND ${TINKERLY_WIDL} -h -o ${widl_dir}/uiautomationcore.h -I ${TINKERLY_WINE_IDL_DIR}
    ${TINKERLY_WINE_IDL_DIR}/uiautomationcore.idl
  COMMAND ${TINKERLY_WIDL} -h -o ${widl_dir}/uiautomationclient.h -I ${TINKERLY_WINE_IDL_DIR}
    ${TINKERLY_WINE_IDL_DIR}/uiautomationclient.idl
  DEPENDS ${TINKERLY_WINE_IDL_DIR}/uiautomationclient.idl ${TINKERLY_WINE_IDL_DIR}/uiautomationcore.idl
  COMMENT "widl: UI Automation client interfaces from Wine's IDL")
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/uia_widl_slots.inc
  COMMAND ${CMAKE_COMMAND} -DOURS=${CMAKE_CURRENT_SOURCE_DIR}/uia_com.hpp -DTHEIRS=${widl_dir}/uiautomationclient.h
    -DOUT=${CMAKE_CURRENT_BINARY_DIR}/uia_widl_slots.inc -P ${CMAKE_CURRENT_SOURCE_DIR}/uia_com_slots.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/uia_com.hpp ${widl_dir}/uiautomationclient.h
    ${CMAKE_CURRENT_SOURCE_DIR}/uia_com_slots.cmake
  COMMENT "UI Automation vtable slots of the second declaration")
tinkerly_test(uia_com_order_test SOURCES uia_com_order_test.cpp ${CMAKE_CURRENT_BINARY_DIR}/uia_widl_slots.inc)
# The generated headers come first, so theirs include each other and not MinGW's older ones.
target_include_directories(uia_com_order_test BEFORE PRIVATE ${widl_dir} ${CMAKE_CURRENT_BINARY_DIR})
target_compile_options(uia_com_order_test PRIVATE -Werror)
set_tests_properties(uia_com_order_test PROPERTIES TIMEOUT 60)
