// Another program of the same class, for the page's tests only: the page
// must follow this program, not person, through every way a program makes
// and ends an object: at namespace scope (made before main, ended after it),
// in main past the pause, two in one declaration, a temporary, in a function
// of its own, and with new and delete. The builder's tests find its places by
// the marks that end some lines (//@name).
#include "console.h"
#include "person.h"

namespace {

Person everyone; //@everyone

void visit() //@visit
{
    const Person inside{}; //@inside
} //@visit-end

} // namespace

int main() //@main
{
    console::prepare();
    Person host; //@host
    {
        Person a, b; //@a-b
    } //@block-end
    Person{}; //@temporary
    visit();
    Person* guest = new Person; //@new
    delete guest; //@delete
    console::pause(); //@pause
    return 0; //@return
} //@main-end
