// A lesson on objects made again and again: in a loop and its branches, in
// a function that may return early, and by the standard library's own code
// for smart pointers (one handing its object to another) and a vector.
#include <memory>
#include <utility>
#include <vector>

#include "console.h"
#include "person.h"

void greet(int times)
{
    for (int round = 0; round < times; ++round) {
        Person guest;
        if (round == 0) {
            Person first;
        } else {
            Person later;
        }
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
    std::unique_ptr<Person> taken = std::move(box);
    taken.reset();
    std::vector<Person> crowd(2);
    console::pause();
    return 0;
}
