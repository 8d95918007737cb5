# Lessons on object lifetime, for the tests only: programs of their own
# around the class (tests/lessons/<name>.cpp), each with <name>.expect, the
# bytes it writes when built natively, which its page's console must show.
set(PERSON_LESSONS copies parts library student unwinding uncaught)
# Those that std::terminate ends (an exception no handler catches): natively
# abort() ends them, and their .expect is what they wrote to standard output.
set(PERSON_LESSONS_TERMINATED uncaught)
# A chapter's examples on object lifetime, written by a teacher who had
# never seen the page, typed as teachers type them (GBK or UTF-8, CRLF,
# system("pause")): tests/lessons/corpus/<name>.cpp, each with its .expect.
set(PERSON_CORPUS lesson01_locals lesson02_block_scope lesson03_member_object lesson04_member_order
    lesson05_inheritance lesson06_virtual_dtor lesson07_two_level lesson08_copy_ctor
    lesson09_copy_assign lesson10_move_ctor lesson11_param_by_value lesson12_param_by_ref
    lesson13_return_value lesson14_return_local lesson15_temp_expr lesson16_temp_const_ref
    lesson17_object_array lesson18_new_delete lesson19_new_array lesson20_unique_ptr
    lesson21_shared_ptr lesson22_vector lesson23_global lesson24_static_local lesson25_namespace
    lesson26_exception_unwind lesson27_ctor_throws lesson28_loop)
# Those whose pages are stepped through in a browser too: a vector whose
# library calls the lesson's constructors, where the page cannot stop; a
# constructor that throws; new[] and delete[].
set(PERSON_CORPUS_IN_BROWSERS lesson19_new_array lesson22_vector lesson27_ctor_throws)
# The web build's pages around them, lesson-<name>.html, and with
# PERSON_PAGE_CORPUS lesson-corpus.<name>.html around the corpus's too (their
# stories are recorded as Debian 12's Emscripten runs them): each page's
# lesson, a path under tests/lessons less .cpp, and its file's name.
set(PERSON_PAGE_LESSONS ${PERSON_LESSONS})
if(PERSON_PAGE_CORPUS)
    list(TRANSFORM PERSON_CORPUS PREPEND corpus/ OUTPUT_VARIABLE corpus)
    list(APPEND PERSON_PAGE_LESSONS ${corpus})
endif()
function(person_lesson_page_name lesson variable)
    string(REPLACE "/" "." name "lesson-${lesson}.html")
    set(${variable} ${name} PARENT_SCOPE)
endfunction()
