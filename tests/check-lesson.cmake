# Runs a lesson built natively, its pause given a key, and compares what it
# writes to standard output with its .expect file, byte for byte. Where the
# order is the library's choice (a growing vector's), a library seen to
# write another has its own file beside it, <name>.<library>.expect, and
# any of them may match. A lesson that std::terminate ends (TERMINATED)
# must end abnormally; any other, with status 0.
# Usage: cmake -D EXE=... -D EXPECT=... [-D TERMINATED=ON] [-D LAUNCHER=...] -P check-lesson.cmake
cmake_policy(VERSION 3.25)
execute_process(COMMAND ${LAUNCHER} ${EXE} INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/lessons/key
                OUTPUT_VARIABLE written ERROR_VARIABLE said RESULT_VARIABLE status)
if(TERMINATED AND status EQUAL 0)
    message(FATAL_ERROR "${EXE} ended with status 0, not by std::terminate")
elseif(NOT TERMINATED AND NOT status EQUAL 0)
    message(FATAL_ERROR "${EXE} ended with ${status}: ${said}")
endif()
string(REGEX REPLACE "[.]expect$" "" stem ${EXPECT})
file(GLOB others ${stem}.*.expect)
foreach(file IN ITEMS ${EXPECT} ${others})
    file(READ ${file} expected)
    if(written STREQUAL expected)
        return()
    endif()
endforeach()
file(READ ${EXPECT} expected)
message(FATAL_ERROR "${EXE} wrote:\n${written}\n${EXPECT} has:\n${expected}")
