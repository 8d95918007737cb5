# The web: the page in headless Chromium, Firefox and WebKitGTK, and, in the
# development build, the Node.js program under the runner's table. Tests are
# named web.*; where a tool is missing they are reported as skipped, with the
# reason and the remedy in the name.

# The page's rows in each engine, web.page.<engine>.<row>, against the page at
# `page` and, where a row needs one, the same page around another program at
# `other_page`; the stories of those two and of the lessons' pages (the
# arguments after them) are checked under Node.js. A row the engine's driver cannot be asked, or that cannot run
# on this machine, is reported as skipped with the reason the row list gives.
set(PERSON_PAGE_ENGINES chromium firefox webkit CACHE STRING "The browser engines the page rows run in")
function(person_web_page_tests page other_page)
    find_program(PERSON_TEST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
    find_program(PERSON_TEST_PYTHON python3)
    # How the page's build reads the program: its table and its sources.
    add_test(NAME web.page_builder
             COMMAND ${PERSON_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/page_builder_test.py
                     ${PROJECT_SOURCE_DIR}/src/web/page/builder/make_page.py)
    # Under Node.js: the page's model of a run and its narrator, fed made-up
    # runs, its session over a host of the test's own, and the made-up
    # programs' descriptions held to their schema; and
    # each page's whole story of a real run, in each language, against its
    # reviewed record (tests/stories: the person_stories target of the web
    # build writes them again), its description held to the schema too.
    find_program(PERSON_NODE NAMES node nodejs)
    if(PERSON_NODE)
        foreach(part IN ITEMS model narrator session description)
            add_test(NAME web.page_${part}
                     COMMAND ${PERSON_NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/page_${part}_test.js)
        endforeach()
        add_test(NAME web.page_stories
                 COMMAND ${PERSON_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/page_stories_test.js ${page} ${other_page}
                         ${ARGN})
    else()
        person_skip("web.page_model" "Node.js is needed (apt-get install nodejs)")
    endif()
    set(script ${CMAKE_CURRENT_SOURCE_DIR}/page_test.py)
    set(remedy_chromium "apt-get install chromium chromium-driver python3-selenium")
    set(remedy_firefox "apt-get install firefox-esr python3-websocket")
    set(remedy_webkit "apt-get install webkitgtk-webdriver (Debian 12: webkit2gtk-driver) xvfb python3-selenium")
    list(GET PERSON_PAGE_ENGINES 0 first_engine)
    # A row has two minutes, more where the browsers run slower than on their
    # own hardware (under qemu-user): the same factor the rows' waits take.
    execute_process(COMMAND ${PERSON_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/browsers.py --slowness
                    OUTPUT_VARIABLE slowness OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR row_limit "120 * ${slowness}")
    foreach(engine IN LISTS PERSON_PAGE_ENGINES)
        execute_process(COMMAND ${PERSON_TEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/browsers.py
                                --missing ${engine}
                        OUTPUT_VARIABLE missing OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(missing)
            person_skip("web.page.${engine}" "${missing} needed; ${remedy_${engine}}")
            continue()
        endif()
        # The lessons' steps are checked in the first engine: the trace is the
        # same in all.
        set(lessons "")
        if(ARGN AND engine STREQUAL "${first_engine}")
            set(lessons --lessons ${ARGN})
        endif()
        execute_process(COMMAND ${PERSON_TEST_PYTHON} ${script} --page ${page} --engine ${engine} --list
                                ${lessons}
                        OUTPUT_VARIABLE rows RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "${script} --list failed")
        endif()
        string(REGEX MATCHALL "[^\n]+" rows "${rows}")
        foreach(row IN LISTS rows)
            # Page.test_lines_in_order\t<reason> -> web.page.<engine>.lines_in_order
            string(REGEX REPLACE "\t.*" "" test "${row}")
            string(REGEX REPLACE "^Page\\.|test_" "" name "${test}")
            string(REPLACE "Page" "" name "${name}")
            if(row MATCHES "\t(.*)")
                person_skip("web.page.${engine}.${name}" "${CMAKE_MATCH_1}")
                continue()
            endif()
            add_test(NAME web.page.${engine}.${name}
                     COMMAND ${PERSON_TEST_PYTHON} ${script} --page ${page} --other-page ${other_page}
                             --engine ${engine} ${test} ${lessons})
            set_tests_properties(web.page.${engine}.${name} PROPERTIES TIMEOUT ${row_limit})
        endforeach()
    endforeach()
endfunction()

# The development build's web leg: the web preset's program, built in
# build/<preset>/web, run under Node.js by the runner (web.node.*), and its
# page in each browser engine (web.page.*).
function(person_web_leg)
    find_program(PERSON_EMCC emcc)
    find_program(PERSON_NODE NAMES node nodejs)
    include(${PROJECT_SOURCE_DIR}/cmake/web-page-tools.cmake)
    if(NOT PERSON_EMCC OR NOT PERSON_NODE)
        person_skip("web leg" "Emscripten and Node.js are needed (apt-get install emscripten nodejs)")
        return()
    endif()
    if(PERSON_WEB_PAGE_MISSING)
        person_skip("web leg" "${PERSON_WEB_PAGE_MISSING}")
        return()
    endif()

    include(ExternalProject)
    set(build_dir ${PROJECT_BINARY_DIR}/web)
    ExternalProject_Add(person_web
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${build_dir}
        CMAKE_ARGS
            -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/emscripten.cmake
            -DCMAKE_BUILD_TYPE=MinSizeRel
            -DBUILD_TESTING=OFF
            -DPERSON_PAGE_TEST_PAGES=ON
        BUILD_BYPRODUCTS ${build_dir}/person.js ${build_dir}/person.html ${build_dir}/src/web/every-form.html
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
    )
    add_dependencies(person_cli_tests person_web)

    # The runner's whole table, the terminal's cases included, less the one
    # Node.js cannot hold: it resets every signal it inherits to its default
    # as it starts, before the program runs, so a SIGHUP ignored under nohup
    # ends the wait. The `run` target's cases are the web build's `run` too.
    file(READ ${CMAKE_CURRENT_SOURCE_DIR}/skips.json skips)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/skips.json)
    string(JSON unsupported MEMBER "${skips}" node 0)
    string(JSON reason GET "${skips}" node "${unsupported}")
    gtest_discover_tests(person_cli_tests
        TEST_PREFIX web.node.
        TEST_FILTER "-${unsupported}${person_without_run_cases}"
        EXTRA_ARGS --program ${build_dir}/person.js --launcher ${PERSON_NODE} ${person_run_in_terminal}
    )
    person_skip("web.node.${unsupported}" "${reason}")
    person_web_page_tests(${build_dir}/person.html ${build_dir}/src/web/every-form.html)
endfunction()
