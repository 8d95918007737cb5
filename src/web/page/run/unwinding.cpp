// Exceptions in a page around a teacher's program: the page is told of each
// throw, and an exception no handler will catch ends the program as
// std::terminate does where the program was designed to run (a Windows
// program built with MinGW-w64's libstdc++): its message on standard error,
// then abort(), whose exit status there is 3. As there, the stack is not
// unwound first: no destructor runs.
//
// The linker hands every throw of the program and of the library to the
// wrappers here (--wrap). Whether a handler is waiting is known from the
// marked copies of the program's sources, which open each try block with a
// person_trying, counted while it lives: none alive, none can catch.

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

#include "protocol.h"

namespace {

// abort()'s exit status on Windows.
constexpr int terminated_status = 3;
int trying = 0;
const std::type_info* last_type = nullptr;
void* last_thrown = nullptr;

// Tells the page, which may stop the program there (run/marks.cpp), with
// the status the program ends with where no handler waits, else 0.
PERSON_NOT_TRACED void tell_throw(int ending)
{
    person_mark(person_mark_thrown, ending);
}

} // namespace

extern "C" {

void __real___cxa_throw(void*, std::type_info*, void (*)(void*));
void __real___cxa_rethrow();
// The runtime's own test of whether a handler for one type catches another.
int __cxa_can_catch(const std::type_info*, const std::type_info*, void**);

// What std::terminate writes of an exception no handler caught, as the
// libstdc++ the Windows program is built with writes it, and abort()'s exit
// status there. The page ends the run with that status.
PERSON_NOT_TRACED int person_uncaught()
{
    if (last_type == nullptr) {
        std::fputs("terminate called without an active exception\n", stderr);
        return terminated_status;
    }
    int failed = 0;
    char* name = abi::__cxa_demangle(last_type->name(), nullptr, nullptr, &failed);
    std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n",
                 failed == 0 && name != nullptr ? name : last_type->name());
    std::free(name);
    void* object = last_thrown;
    if (__cxa_can_catch(&typeid(std::exception), last_type, &object) != 0) {
        std::fprintf(stderr, "  what():  %s\n", static_cast<std::exception*>(object)->what());
    }
    std::fflush(stderr);
    return terminated_status;
}

PERSON_NOT_TRACED void __wrap___cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*))
{
    last_type = type;
    last_thrown = thrown;
    tell_throw(trying == 0 ? terminated_status : 0);
    if (trying == 0) {
        std::_Exit(person_uncaught());
    }
    __real___cxa_throw(thrown, type, destroy);
}

PERSON_NOT_TRACED void __wrap___cxa_rethrow()
{
    tell_throw(trying == 0 ? terminated_status : 0);
    if (trying == 0) {
        std::_Exit(person_uncaught());
    }
    __real___cxa_rethrow();
}

} // extern "C"

// Opens each try block of a marked copy: while one lives, a handler waits.

PERSON_NOT_TRACED person_trying::person_trying()
{
    ++trying;
}

PERSON_NOT_TRACED person_trying::~person_trying()
{
    --trying;
}
