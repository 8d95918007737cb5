#include <iostream>
using namespace std;

// 第四课：多个成员对象的构造顺序
// 成员按照在类中“声明”的顺序构造，与初始化列表中书写的顺序无关；
// 析构的顺序正好相反。
class Wheel
{
    int id;
public:
    Wheel(int i) : id(i) { cout << "  车轮" << id << " 构造" << endl; }
    ~Wheel() { cout << "  车轮" << id << " 析构" << endl; }
};

class Seat
{
public:
    Seat() { cout << "  车座 构造" << endl; }
    ~Seat() { cout << "  车座 析构" << endl; }
};

class Bicycle
{
    Wheel front;   // 声明顺序：front、seat、back
    Seat seat;
    Wheel back;
public:
    // 初始化列表故意把 back 写在前面，编译器可能给出警告（-Wreorder）
    Bicycle() : back(2), front(1)
    {
        cout << "自行车 构造完毕" << endl;
    }
    ~Bicycle()
    {
        cout << "自行车 开始析构" << endl;
    }
};

int main()
{
    {
        Bicycle bike;
        cout << "骑车上学" << endl;
    }
    system("pause");
    return 0;
}
