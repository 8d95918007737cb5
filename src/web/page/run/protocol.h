// What the page's build of a program tells the page as it runs, beside each
// entry to and exit from its functions (trace.cpp): the marks (marks.cpp,
// unwinding.cpp), through the Module hook onMark(kind, value). The page's
// model knows the same kinds by the same numbers (run/model.js, MARKS); a
// test of the builder holds the two to each other.
#ifndef PERSON_PAGE_PROTOCOL_H
#define PERSON_PAGE_PROTOCOL_H

// What tells the page is not itself instrumented, or it would trace itself.
#define PERSON_NOT_TRACED __attribute__((no_instrument_function))

// The kinds of mark: what onMark's value says.
enum person_mark_kind {
    // The offset in its source of the statement, or of the closing brace
    // of the block, that the running function of a marked copy is at.
    person_mark_at = 0,
    // The address of the object whose constructor, destructor or
    // assignment operator has begun its body.
    person_mark_self = 1,
    // An exception thrown: 0 where a handler waits, else the status
    // std::terminate ends the program with.
    person_mark_thrown = 2
};

extern "C" {
// Tells the page; stops the program there if the page asks (trace.cpp).
void person_mark(int kind, int value);
void person_stop();
}

// What each marked copy of a program's sources declares at its top
// (builder/mark.py copies the lines between the two "marked copies" lines
// there, once however many copies a translation unit includes): the marks
// it calls, and the object that opens each try block, counted while it
// lives (unwinding.cpp).
// marked copies: from here
extern "C" void person_at(int), person_this(const void*);
struct person_trying {
    person_trying();
    ~person_trying();
};
// marked copies: to here

#endif
