# Runs a lesson built natively, its pause given a key, and compares what it
# writes to standard output with its .expect file, byte for byte, or with
# LIBRARY_EXPECT where that file exists (what this build's standard library
# writes where it differs from libc++). A lesson that std::terminate ends
# (TERMINATED) must end abnormally; any other, with status 0.
# Usage: cmake -D EXE=... -D EXPECT=... [-D LIBRARY_EXPECT=...] [-D TERMINATED=ON] [-D LAUNCHER=...]
#              -P check-lesson.cmake
cmake_policy(VERSION 3.25)
if(LIBRARY_EXPECT AND EXISTS ${LIBRARY_EXPECT})
    set(EXPECT ${LIBRARY_EXPECT})
endif()
execute_process(COMMAND ${LAUNCHER} ${EXE} INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/lessons/key
                OUTPUT_VARIABLE written ERROR_VARIABLE said RESULT_VARIABLE status)
if(TERMINATED AND status EQUAL 0)
    message(FATAL_ERROR "${EXE} ended with status 0, not by std::terminate")
elseif(NOT TERMINATED AND NOT status EQUAL 0)
    message(FATAL_ERROR "${EXE} ended with ${status}: ${said}")
endif()
file(READ ${EXPECT} expected)
if(NOT written STREQUAL expected)
    message(FATAL_ERROR "${EXE} wrote:\n${written}\n${EXPECT} has:\n${expected}")
endif()
