// 第二十六课：异常与栈展开
// 异常从函数中抛出、一层一层向外传递时，沿途的局部对象都会被析构
#include <iostream>
#include <string>
#include <stdexcept>
using namespace std;

class Guard
{
    string name;
public:
    Guard(string n) : name(n) { cout << "  " << name << " 上岗" << endl; }
    ~Guard() { cout << "  " << name << " 下岗" << endl; }
};

void level2()
{
    Guard g2("二号保安");
    cout << "  level2 抛出异常！" << endl;
    throw runtime_error("仓库着火了");
}

void level1()
{
    Guard g1("一号保安");
    // When level2 throws, g2 and then g1 are destroyed before the catch runs, and the next line is
    // skipped.
    level2();
    cout << "  这一行不会执行" << endl;
}

int main()
{
    // g0 lies outside the try block, so unwinding stops before it; it lasts until main returns.
    Guard g0("门卫");
    try
    {
        level1();
    }
    catch (const runtime_error &e)
    {
        cout << "main 捕获异常：" << e.what() << endl;
    }
    cout << "程序继续运行" << endl;
    system("pause");
    return 0;
}
