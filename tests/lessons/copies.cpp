// A lesson on copies and moves: a ticket copied, passed by value, returned
// from a function (into a variable, and as a temporary used at once) and
// moved, each constructor saying which one it is.
#include <iostream>
#include <utility>

#include "console.h"

class Ticket {
public:
    Ticket() { std::cout << "Ticket: default constructor" << std::endl; }
    Ticket(const Ticket&) { std::cout << "Ticket: copy constructor" << std::endl; }
    Ticket(Ticket&&) noexcept { std::cout << "Ticket: move constructor" << std::endl; }
    ~Ticket() { std::cout << "Ticket: destructor" << std::endl; }
    Ticket& operator=(const Ticket&) = default;
    Ticket& operator=(Ticket&&) = default;
    void punch() const { std::cout << "Ticket: punched" << std::endl; }
};

void check(Ticket ticket)
{
    ticket.punch();
}

Ticket issue()
{
    return Ticket();
}

Ticket renew()
{
    Ticket fresh;
    fresh.punch();
    return fresh;
}

int main()
{
    console::prepare();
    Ticket first;
    Ticket second = first;
    check(first);
    Ticket third = issue();
    Ticket fourth = std::move(second);
    Ticket fifth = renew();
    issue().punch();
    console::pause();
    return 0;
}
