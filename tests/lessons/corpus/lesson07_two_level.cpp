// 第七课：两层继承
// 构造从最上层的基类开始，析构从最下层的派生类开始
#include <iostream>
using namespace std;

class Vehicle
{
public:
    Vehicle() { cout << "1. Vehicle 构造（交通工具）" << endl; }
    virtual ~Vehicle() { cout << "   Vehicle 析构" << endl; }
};

class Truck : public Vehicle
{
public:
    Truck() { cout << "2. Truck 构造（卡车）" << endl; }
    ~Truck() { cout << "   Truck 析构" << endl; }
};

class FireTruck : public Truck
{
public:
    FireTruck() { cout << "3. FireTruck 构造（消防车）" << endl; }
    ~FireTruck() { cout << "   FireTruck 析构" << endl; }
};

int main()
{
    cout << "---- 栈上的消防车 ----" << endl;
    {
        FireTruck f;
    }
    cout << "---- 用基类指针管理堆上的消防车 ----" << endl;
    Vehicle *pv = new FireTruck;
    delete pv;   // ~Vehicle 是虚函数，所以三层析构函数都会被调用
    system("pause");
    return 0;
}
