// 第二十七课：构造函数抛出异常
// 构造函数没有执行完的对象不算“活过”，它的析构函数不会被调用；
// 但是已经构造好的成员对象会被自动析构。
#include <iostream>
using namespace std;

class Battery
{
public:
    Battery() { cout << "电池 装好" << endl; }
    ~Battery() { cout << "电池 拆下" << endl; }
};

class Robot
{
    Battery battery;   // 成员对象：在构造函数体之前就已经构造好了
    int *memory;
public:
    Robot(bool broken) : memory(nullptr)
    {
        cout << "Robot 构造函数体开始" << endl;
        if (broken)
            throw "零件损坏，机器人造不出来";
        memory = new int[100];
        cout << "Robot 构造完成" << endl;
    }
    ~Robot()
    {
        delete[] memory;
        cout << "Robot 析构" << endl;
    }
};

int main()
{
    try
    {
        Robot r(true);
        cout << "这一行不会执行" << endl;
    }
    catch (const char *msg)
    {
        cout << "捕获异常：" << msg << endl;
    }
    cout << "注意：上面没有输出“Robot 析构”，但是电池被拆下了" << endl;
    system("pause");
    return 0;
}
