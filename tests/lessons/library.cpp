// A lesson on objects made again and again: in a loop, in a function that
// may return early, and by the standard library's own code for a smart
// pointer and a vector.
#include <memory>
#include <vector>

#include "console.h"
#include "person.h"

void greet(int times)
{
    for (int round = 0; round < times; ++round) {
        Person guest;
    }
}

bool admit(bool early)
{
    Person doorman;
    if (early) {
        return false;
    }
    Person usher;
    return true;
}

int main()
{
    console::prepare();
    greet(2);
    admit(true);
    admit(false);
    auto box = std::make_unique<Person>();
    box.reset();
    std::vector<Person> crowd(2);
    console::pause();
    return 0;
}
