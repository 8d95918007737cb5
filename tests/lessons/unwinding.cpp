// A lesson on exceptions: one thrown two calls deep, through two scopes
// that each hold an object and out of a try block that holds a third, then
// caught in main. Each object is destroyed as the exception leaves its
// scope, innermost first, before the handler runs. Saved as UTF-8 with a
// byte order mark, as a Windows editor saves it; its handler writes UTF-8.
// It waits for Enter at the end, as a console program does to stay open.
#include <iostream>
#include <stdexcept>

class Guard {
public:
    explicit Guard(const char* name) : name_(name) { std::cout << "Guard " << name_ << ": constructed\n"; }
    ~Guard() { std::cout << "Guard " << name_ << ": destroyed\n"; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    const char* name_;
};

void open_file()
{
    Guard file("file");
    throw std::runtime_error("the disk is full");
}

void load()
{
    Guard lock("lock");
    open_file();
    std::cout << "load: never written\n";
}

int main()
{
    try {
        Guard session("session");
        load();
    } catch (const std::exception& error) {
        std::cout << "捕获到异常：" << error.what() << "\n";
    }
    Guard last("last");
    std::cout << "Press Enter to end the lesson." << std::endl;
    std::cin.get();
    return 0;
}
