# The pages bench/web.sh weighs the shipped page against (its build asks for
# them by name: none is built by default). Included by src/web/CMakeLists.txt,
# so they are made beside the shipped page.

# For bench/web.sh only: the same page around a C program that writes the same
# bytes with write(), the floor every such page pays. The platform layer comes
# with it, for its output path.
enable_language(C)
add_executable(person_floor_page EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/floor.c)
target_link_libraries(person_floor_page PRIVATE person_core)
person_web_page(person_floor_page ${CMAKE_CURRENT_BINARY_DIR}/floor.html)
add_custom_target(person_floor_html DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/floor.html)

# For bench/web.sh only: the program as it was first written (the pause
# handed to the command processor: console_windows.cpp; Emscripten has none,
# so it returns at once), built by Emscripten with its own defaults at -O2
# into Emscripten's own page: the page a user would otherwise make. Its page
# is not put through html-minifier (-sMINIFY_HTML=0), which Debian's
# Emscripten lacks. first-line.js marks its first line as the program's page
# marks its own.
add_executable(person_default_page EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/src/main.cpp
               ${PROJECT_SOURCE_DIR}/src/person.cpp ${PROJECT_SOURCE_DIR}/src/console_windows.cpp)
set_target_properties(person_default_page PROPERTIES SUFFIX .html
                      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/bench/first-line.js)
target_include_directories(person_default_page PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(person_default_page PRIVATE -O2)
target_link_options(person_default_page PRIVATE -O2 -sMINIFY_HTML=0
                    "SHELL:--pre-js \"${PROJECT_SOURCE_DIR}/bench/first-line.js\"")
