# Runs a lesson built natively, its pause given a key, and compares what it
# writes with its .expect file, byte for byte.
# Usage: cmake -D EXE=... -D EXPECT=... [-D LAUNCHER=...] -P check-lesson.cmake
cmake_policy(VERSION 3.25)
execute_process(COMMAND ${LAUNCHER} ${EXE} INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/lessons/key
                OUTPUT_VARIABLE written RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXE} ended with ${status}")
endif()
file(READ ${EXPECT} expected)
if(NOT written STREQUAL expected)
    message(FATAL_ERROR "${EXE} wrote:\n${written}\n${EXPECT} has:\n${expected}")
endif()
