// A lesson on objects inside objects: an array's elements, a struct's
// members (its constructor the compiler's, or none at all when it is
// braced), and a derived class's base and member, each made and ended in
// the order the language sets.
#include <iostream>

#include "console.h"
#include "person.h"

struct Duo {
    Person left;
    Person right;
};

class Pupil : public Person {
public:
    Pupil() { std::cout << "Pupil: constructor body" << std::endl; }
    ~Pupil() { std::cout << "Pupil: destructor body" << std::endl; }

private:
    Person tag;
};

int main()
{
    console::prepare();
    Person seats[3];
    {
        Duo duo;
    }
    Pupil pupil;
    Duo spare{};
    console::pause();
    return 0;
}
