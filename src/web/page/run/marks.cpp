// What a marked copy of a teacher's program's sources (page/builder/mark.py)
// tells the page beyond its entries and exits, through the hook onMark
// (doc/web.md, "The Module hooks"): the statement it is at, which object a
// constructor or destructor is for, and (run/unwinding.cpp) each throw. The
// page may stop the program there, where the step it tells is one of its
// own (an exception thrown or caught), with trace.cpp's stop. Linked into a
// teacher's page only.
//
// Nothing here is itself instrumented, or it would trace itself.

#include <cstdint>

#include <emscripten.h>

#include "protocol.h"

namespace {

EM_JS(int, tell_mark, (int kind, int value), {
    return Module.onMark && Module.onMark(kind, value) ? 1 : 0;
});

} // namespace

extern "C" {

PERSON_NOT_TRACED void person_mark(int kind, int value)
{
    if (tell_mark(kind, value) != 0) {
        person_stop();
    }
}

// Where a marked copy is: the offset in its source of the statement it is
// at, or of the closing brace of the block it is leaving.
PERSON_NOT_TRACED void person_at(int offset)
{
    person_mark(person_mark_at, offset);
}

// The object whose constructor's or destructor's body begins.
PERSON_NOT_TRACED void person_this(const void* self)
{
    person_mark(person_mark_self, static_cast<int>(reinterpret_cast<std::uintptr_t>(self)));
}

} // extern "C"
