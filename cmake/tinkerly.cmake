# Shared build rules for every target of ours.

# Warnings are errors only where we control the compiler (CI and scripts/test turn this on): a user's build
# must not fail on a newer or older compiler's false positive.
option(TINKERLY_WERROR "Treat compiler warnings as errors" OFF)
set(TINKERLY_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(TINKERLY_WERROR)
  list(APPEND TINKERLY_WARNINGS -Werror)
endif()
if(TINKERLY_SANITIZE STREQUAL "thread")
  # Asio fences with atomic_thread_fence, which TSan does not model; g++ warns about every use.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  add_link_options(-fsanitize=thread)
elseif(TINKERLY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The Windows build links every library statically (cmake/mingw-w64.cmake); pkg-config's -l flags must find the
# archives, not the DLL import libraries beside them.
if(WIN32)
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
endif()

# Standalone Asio, header only, with C++20 coroutines.
add_library(tinkerly_asio INTERFACE)
# One allocation scheme for every file, whatever it includes before <asio.hpp>.
target_compile_definitions(tinkerly_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED ASIO_DISABLE_STD_ALIGNED_ALLOC)
if(WIN32)
  target_link_libraries(tinkerly_asio INTERFACE ws2_32 mswsock)
endif()

function(tinkerly_target target)
  target_compile_options(${target} PRIVATE ${TINKERLY_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# The folders as the tests see them: under Wine the build machine's files are on drive Z:.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(TINKERLY_TEST_SOURCE_DIR "Z:${PROJECT_SOURCE_DIR}")
  set(TINKERLY_TEST_BINARY_DIR "Z:${PROJECT_BINARY_DIR}")
else()
  set(TINKERLY_TEST_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
  set(TINKERLY_TEST_BINARY_DIR "${PROJECT_BINARY_DIR}")
endif()

# A suite under Wine that takes longer than a minute hangs; natively the bound is loose.
if(CMAKE_CROSSCOMPILING)
  set(TINKERLY_TEST_TIMEOUT 60)
else()
  set(TINKERLY_TEST_TIMEOUT 300)
endif()

# tinkerly_test(<name> SOURCES ... LIBS ... [LABEL unit|integration])
# Unit tests are labelled "unit"; the sanitizer run executes exactly those.
function(tinkerly_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  tinkerly_target(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  if(WIN32 AND EXISTS "${TINKERLY_WINDOWS_SYSROOT}/bin/libcurl.dll")
    # The application opens libcurl at run time from its own folder; so do the tests.
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${TINKERLY_WINDOWS_SYSROOT}/bin/libcurl.dll"
              $<TARGET_FILE_DIR:${name}>)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${TINKERLY_TEST_TIMEOUT}
    ENVIRONMENT "TINKERLY_SOURCE_DIR=${TINKERLY_TEST_SOURCE_DIR};TINKERLY_BINARY_DIR=${TINKERLY_TEST_BINARY_DIR}")
endfunction()
