# Lessons on object lifetime, for the tests only: programs of their own
# around the class (tests/lessons/<name>.cpp), each with <name>.expect, the
# bytes it writes when built natively, which its page's console must show.
set(PERSON_LESSONS copies parts library student unwinding uncaught)
# Those that std::terminate ends (an exception no handler catches): natively
# abort() ends them, and their .expect is what they wrote to standard output.
set(PERSON_LESSONS_TERMINATED uncaught)
