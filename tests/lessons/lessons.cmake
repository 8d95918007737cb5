# Lessons on object lifetime, for the tests only: programs of their own
# around the class (tests/lessons/<name>.cpp), each with <name>.expect, the
# bytes it writes when built natively, which its page's console must show.
set(PERSON_LESSONS copies parts library student unwinding)
