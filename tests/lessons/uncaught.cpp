// A lesson on an exception that no handler catches: there is no try block,
// so std::terminate ends the program where the exception is thrown, and no
// destructor runs. Each line is flushed as it is written (std::endl), so that
// it is not lost when the program is ended.
#include <iostream>
#include <stdexcept>

class Guard {
public:
    explicit Guard(const char* name) : name_(name) { std::cout << "Guard " << name_ << ": constructed" << std::endl; }
    ~Guard() { std::cout << "Guard " << name_ << ": destroyed" << std::endl; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    const char* name_;
};

void check_disk(bool full)
{
    Guard probe("probe");
    if (full)
        throw std::runtime_error("the disk is full");
}

int main()
{
    Guard session("session");
    check_disk(true);
    std::cout << "main: never written" << std::endl;
    return 0;
}
