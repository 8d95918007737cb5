# Finds what the web page is made with, besides Emscripten: WenQuanYi Micro
# Hei (Debian: fonts-wqy-microhei), a freely licensed CJK font, and a Python
# whose fontTools can subset it to WOFF2 (python3-fonttools, python3-brotli);
# the C++ front end's Python bindings, which tell the page what the sources
# make and where (python3-clang-<version>, as the system's clang); wabt's
# wasm-objdump, which reads the module's table; c++filt (binutils), which
# spells the compiler's names as the linker's map does; zopfli, which
# packs the module; and terser, which makes the page's scripts small. Sets PERSON_CJK_FONT and PERSON_FONT_PYTHON, or
# PERSON_WEB_PAGE_MISSING to what is missing and how to get it.
find_file(PERSON_CJK_FONT wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy
          NO_CMAKE_FIND_ROOT_PATH
          DOC "WenQuanYi Micro Hei, whose subset the page embeds")
# The system's own Python first: its modules are where the system's packages
# put them.
find_program(PERSON_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(PERSON_FONT_PYTHON python3)
set(missing "")
execute_process(COMMAND ${PERSON_FONT_PYTHON} -c "import fontTools.subset, brotli"
                RESULT_VARIABLE person_no_fonttools OUTPUT_QUIET ERROR_QUIET)
if(NOT PERSON_CJK_FONT OR person_no_fonttools)
    list(APPEND missing "WenQuanYi Micro Hei and Python's fontTools with brotli "
                        "(apt-get install fonts-wqy-microhei python3-fonttools python3-brotli)")
endif()
execute_process(COMMAND ${PERSON_FONT_PYTHON} -c "import clang.cindex; clang.cindex.Index.create()"
                RESULT_VARIABLE person_no_libclang OUTPUT_QUIET ERROR_QUIET)
if(person_no_libclang)
    list(APPEND missing "libclang's Python bindings (apt-get install python3-clang-<clang's version>)")
endif()
foreach(tool wasm-objdump:wabt zopfli:zopfli c++filt:binutils terser:terser)
    string(REPLACE ":" ";" tool "${tool}")
    list(GET tool 0 program)
    list(GET tool 1 package)
    string(MAKE_C_IDENTIFIER "PERSON_${program}" variable)
    find_program(${variable} ${program} NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ${variable})
        list(APPEND missing "${program} (apt-get install ${package})")
    endif()
endforeach()
if(missing)
    list(JOIN missing ", " missing)
    set(PERSON_WEB_PAGE_MISSING "the page needs ${missing}")
else()
    unset(PERSON_WEB_PAGE_MISSING)
endif()
