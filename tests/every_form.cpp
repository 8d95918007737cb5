// Another program of the same class, for the page's tests only: the page
// must follow this program, not person, through every way a program makes
// and ends an object: at namespace scope (made before main, ended after it),
// in main past the pause, two in one declaration, a temporary, in a function
// of its own, and with new and delete.
#include "console.h"
#include "person.h"

namespace {

Person everyone;

void visit()
{
    const Person inside{};
}

} // namespace

int main()
{
    console::prepare();
    Person host;
    {
        Person a, b;
    }
    Person{};
    visit();
    Person* guest = new Person;
    delete guest;
    console::pause();
    return 0;
}
