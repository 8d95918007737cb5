#include <iostream>
#include <memory>
#include <string>
using namespace std;

// 第二十课：unique_ptr 与 reset
// unique_ptr 独占它管理的对象，换新对象或者离开作用域时自动 delete 旧对象
class Timer
{
    string name;
public:
    Timer(string n) : name(n) { cout << "启动计时器 " << name << endl; }
    ~Timer() { cout << "停止计时器 " << name << endl; }
};

int main()
{
    unique_ptr<Timer> p(new Timer("A"));
    cout << "-- reset 换成新的计时器 --" << endl;
    p.reset(new Timer("B"));   // 先创建 B，然后旧的 A 被销毁
    cout << "-- 不带参数的 reset() --" << endl;
    p.reset();                 // B 被销毁，p 变成空的
    if (!p)
        cout << "p 现在是空的" << endl;
    unique_ptr<Timer> q = make_unique<Timer>("C");
    cout << "main 结束时 q 会自动销毁 C" << endl;
    system("pause");
    return 0;
}
