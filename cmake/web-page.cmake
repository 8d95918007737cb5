# The page's CMake functions: a page around a program built for the web
# (src/web/CMakeLists.txt makes the shipped one, and the tests' fixtures),
# its module linked with the hooks it needs, its sources traced, a teacher's
# file marked. The caller sets person_font (the page's font) and the link
# libraries person_web_link and person_web_program first.

# person_web_page(<target> <page> [MARKED [EXCEPTIONS] [ENCODING <GBK|UTF-8>]
#                 OBJECTS <library>...] [SHOW <source>...]): links the executable
# <target> as the page's module, a factory createPerson(hooks) that the page
# calls for each run (the hooks: doc/web.md, "The Module hooks"), and makes
# <page>, the one-file page that holds it. Of the Module properties
# Emscripten knows, the module reads only those the page gives it; the
# platform layer and the trace hooks read their own. After main returns, the
# page runs the exit processing every other platform runs (the destructors of
# objects with static storage among it): it calls exit() with main's value.
# With SHOW, the page shows those sources beside its console and follows the
# program through them: <target> must be built by person_traced_page(), with
# MARKED, ENCODING and OBJECTS (the object libraries that compiled the
# sources) as it was so built; EXCEPTIONS if it was built with them.
#
# The page's parts, in page/, in the order its data flows: builder/ finds a
# teacher's file's parts (sources.py), reads the program's sources
# (describe.py) and makes the page (make_page.py); run/ traces the running
# program (trace.cpp; marks.cpp and unwinding.cpp for a teacher's) and
# models what ran (model.js), in one session of the program's run, on its
# host (session.js, emscripten.js);
# story/ puts that into words (narrator.js, words.json); view/ shows them.
set(person_page_dir ${PROJECT_SOURCE_DIR}/src/web/page)
set(person_page_parts ${person_page_dir}/view/page.html ${person_page_dir}/run/model.js
    ${person_page_dir}/run/lesson-model.js ${person_page_dir}/story/lesson-narrator.js
    ${person_page_dir}/run/session.js ${person_page_dir}/run/emscripten.js ${person_page_dir}/story/narrator.js ${person_page_dir}/story/words.json
    ${person_page_dir}/story/lesson-words.json)
set(person_make_page ${person_page_dir}/builder/make_page.py)
function(person_web_page target page)
    cmake_parse_arguments(PARSE_ARGV 2 arg "MARKED;EXCEPTIONS" "ENCODING" "SHOW;OBJECTS")
    target_link_libraries(${target} PRIVATE person_web_link person_web_program)
    # A teacher's program also has the page say what std::terminate says
    # of an exception that left main (page/run/unwinding.cpp).
    set(exported _main,_exit)
    if(arg_EXCEPTIONS)
        string(APPEND exported ,_person_uncaught)
    endif()
    target_link_options(${target} PRIVATE
        -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createPerson -sEXIT_RUNTIME=1
        -sEXPORTED_FUNCTIONS=${exported}
        "-sINCOMING_MODULE_JS_API=[noInitialRun,instantiateWasm,onAbort]")
    set(shown "")
    if(arg_SHOW)
        # The linker's names for the program's functions, by their index;
        # what the compiler says of the sources, parsed with the flags they
        # were compiled with.
        target_link_options(${target} PRIVATE --emit-symbol-map)
        if(NOT arg_OBJECTS)
            set(arg_OBJECTS ${target}_traced)
        endif()
        list(JOIN arg_OBJECTS "," objects)
        set(shown --symbols $<TARGET_FILE:${target}>.symbols
                  --compile-commands ${PROJECT_BINARY_DIR}/compile_commands.json
                  --objects ${objects} --show ${arg_SHOW})
        if(arg_MARKED)
            # What the teacher's file is saved in; the page shows its lines
            # in the code page that matches.
            list(PREPEND shown --marked --encoding ${arg_ENCODING})
        endif()
    endif()
    add_custom_command(OUTPUT ${page}
        COMMAND ${PERSON_FONT_PYTHON} ${person_make_page} ${person_page_dir}/view/page.html
                $<TARGET_FILE:${target}> $<TARGET_FILE_DIR:${target}>/${target}.wasm
                ${person_font} ${person_page_dir}/run/model.js ${person_page_dir}/run/session.js
                ${person_page_dir}/run/emscripten.js ${person_page_dir}/story/narrator.js
                ${person_page_dir}/story/words.json ${page}
                --lesson ${person_page_dir}/run/lesson-model.js ${person_page_dir}/story/lesson-narrator.js
                --more-strings ${person_page_dir}/story/lesson-words.json ${shown}
        DEPENDS ${target} ${person_page_parts} ${person_make_page} ${person_page_dir}/builder/description.py
                ${person_page_dir}/builder/describe.py
                ${person_page_dir}/builder/sources.py
                ${person_font} ${arg_SHOW}
        COMMENT "Making ${page}")
endfunction()

# person_traced_objects(<library> <source>...): an object library of the
# program's sources, each function of which tells the page when it is
# entered and left (page/run/trace.cpp); none is inlined into another, so
# each is seen. The page's builder parses these sources with the same flags.
function(person_traced_objects library)
    add_library(${library} OBJECT ${ARGN})
    target_link_libraries(${library} PRIVATE person_options)
    target_include_directories(${library} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${library} PRIVATE -fno-inline-functions -finstrument-functions-after-inlining)
    set_target_properties(${library} PROPERTIES EXPORT_COMPILE_COMMANDS ON)
endfunction()

# person_traced_page(<target> <page> <main> [MARKED [ENCODING <GBK|UTF-8>]]):
# the page around the program made of <main> and the class, which it shows
# beside its console and follows as it runs, compiled to be traced
# (person_traced_objects). The library's templates they use are compiled
# here too and traced as well (the page hears of them only to know when the
# library runs); asyncify leaves every std:: function
# as it is, so that these copies, which stand in for the library's own, do
# not make half the library able to wait. The page never stops the program
# while the library runs.
#
# With MARKED, <main> is a teacher's file as typed: what is compiled are
# marked copies of it, of the headers of its own it includes with quotes
# (and of the sources beside them that define what they declare), and of
# the class if it includes person.h (page/builder/sources.py finds which;
# mark.py marks them), which also tell the page which statement runs and
# which object each constructor and destructor is for: the page can then
# follow loops, branches, early returns, exceptions and objects the library
# makes. Its warnings stay warnings; where its own code throws or tries, it
# is built with exceptions (Emscripten's JavaScript exceptions, which every
# engine and Node.js run); it may call system("pause") and read standard
# input, and asyncify instruments every call that may wait, through pointers
# and the library too. ENCODING says what the file was saved in, where its
# bytes cannot tell.
function(person_traced_page target page main)
    cmake_parse_arguments(PARSE_ARGV 3 arg "MARKED" "ENCODING" "")
    set(class_files ${PROJECT_SOURCE_DIR}/src/person.h ${PROJECT_SOURCE_DIR}/src/person.cpp)
    add_executable(${target} ${person_page_dir}/run/trace.cpp ${PROJECT_SOURCE_DIR}/src/console_web.cpp)
    target_link_libraries(${target} PRIVATE person_options)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    if(NOT arg_MARKED)
        # A main of ours formats no time: Emscripten's strftime_l, which the
        # stream's locale links, is left out (src/web/no_time_formats.cpp).
        target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/web/no_time_formats.cpp)
        person_traced_objects(${target}_traced ${main} ${PROJECT_SOURCE_DIR}/src/person.cpp)
        target_link_libraries(${target} PRIVATE ${target}_traced)
        target_link_options(${target} PRIVATE "-sASYNCIFY_REMOVE=std::*")
        person_web_page(${target} ${page} SHOW ${main} ${class_files})
        return()
    endif()

    # What the teacher's file is made of, as the front end reads it; read
    # again whenever the file or one of its headers changes.
    execute_process(COMMAND ${PERSON_FONT_PYTHON} ${person_page_dir}/builder/sources.py
                            ${CMAKE_CXX_COMPILER} ${main} ${PROJECT_SOURCE_DIR}/src "${arg_ENCODING}"
                    OUTPUT_VARIABLE found ERROR_VARIABLE why RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${main}: ${why}")
    endif()
    set(headers "")
    set(sources "")
    set(uses_class OFF)
    set(exceptions "")
    foreach(item IN LISTS found)
        if(item MATCHES "^header=(.*)")
            list(APPEND headers ${CMAKE_MATCH_1})
        elseif(item MATCHES "^source=(.*)")
            list(APPEND sources ${CMAKE_MATCH_1})
        elseif(item MATCHES "^encoding=(.*)")
            set(encoding ${CMAKE_MATCH_1})
        elseif(item STREQUAL "class=ON")
            set(uses_class ON)
        elseif(item STREQUAL "exceptions=ON")
            set(exceptions -fexceptions)
        endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${main} ${headers} ${sources}
                 ${person_page_dir}/builder/sources.py)
    set(shown ${main} ${headers} ${sources})
    if(uses_class)
        list(APPEND shown ${class_files})
    endif()

    # The marked copies, each under its own name in one folder, where the
    # copies' quoted includes find each other first; the file and the
    # sources beside it compiled as the teacher's, the class as the
    # project's.
    set(marked_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_traced.marked)
    set(copies "")
    set(own "")
    set(class "")
    foreach(source IN LISTS shown)
        get_filename_component(name ${source} NAME)
        list(APPEND copies ${marked_dir}/${name})
        if(source STREQUAL "${PROJECT_SOURCE_DIR}/src/person.cpp")
            set(class ${marked_dir}/${name})
        elseif(source STREQUAL "${main}" OR source IN_LIST sources)
            list(APPEND own ${marked_dir}/${name})
        endif()
    endforeach()
    add_custom_command(OUTPUT ${copies}
        COMMAND ${PERSON_FONT_PYTHON} ${person_page_dir}/builder/mark.py --check ${CMAKE_CXX_COMPILER}
                ${marked_dir} ${PROJECT_BINARY_DIR}/compile_commands.json ${target}_traced,${target}_class
                ${shown}
        DEPENDS ${shown} ${person_page_dir}/builder/mark.py ${person_page_dir}/builder/describe.py
                ${person_page_dir}/run/protocol.h
        COMMENT "Marking the sources of ${page}")
    add_custom_target(${target}_copies DEPENDS ${copies})
    get_filename_component(main_dir ${main} DIRECTORY)
    # The teacher's sources: its warnings are shown as warnings, as the
    # compiler gives them when mark.py has it check each source as typed
    # (the copies say nothing: their warnings would quote the marks). A GBK
    # source's string literals are not UTF-8, and are meant not to be.
    person_traced_objects(${target}_traced ${own})
    set(as_typed -Wno-error)
    if(encoding STREQUAL "GBK")
        list(APPEND as_typed -Wno-invalid-source-encoding)
    endif()
    # (A source's own options come after those the project's options add.)
    set_source_files_properties(${own} PROPERTIES COMPILE_OPTIONS "${as_typed};-w")
    set(libraries ${target}_traced)
    # The program's class, where the file uses it, keeps its own rules.
    if(class)
        person_traced_objects(${target}_class ${class})
        list(APPEND libraries ${target}_class)
    endif()
    foreach(library IN LISTS libraries)
        add_dependencies(${library} ${target}_copies)
        target_compile_options(${library} PRIVATE ${exceptions} "SHELL:-iquote \"${main_dir}\"")
    endforeach()
    target_sources(${target} PRIVATE ${person_page_dir}/run/marks.cpp
                   ${PROJECT_SOURCE_DIR}/src/console_web_teacher.cpp)
    target_link_libraries(${target} PRIVATE ${libraries})
    if(exceptions)
        target_sources(${target} PRIVATE ${person_page_dir}/run/unwinding.cpp)
        target_compile_options(${target} PRIVATE ${exceptions})
        target_link_options(${target} PRIVATE ${exceptions} LINKER:--wrap=__cxa_throw,--wrap=__cxa_rethrow)
        set(exceptions EXCEPTIONS)
    endif()
    set_target_properties(${target} PROPERTIES PERSON_WAITS_ANYWHERE ON)
    person_web_page(${target} ${page} MARKED ${exceptions} ENCODING ${encoding} OBJECTS ${libraries}
                    SHOW ${shown})
endfunction()
