// 第三课：成员对象
// 成员对象在类自己的构造函数体执行之前构造，
// 在类自己的析构函数体执行之后才析构
#include <iostream>
using namespace std;

class Engine
{
public:
    Engine()  { cout << "Engine 构造：发动机装好了" << endl; }
    ~Engine() { cout << "Engine 析构：发动机拆下了" << endl; }
};

class Car
{
private:
    Engine engine;   // 成员对象
public:
    Car()  { cout << "Car 构造函数体：汽车组装完成" << endl; }
    ~Car() { cout << "Car 析构函数体：汽车准备报废" << endl; }
};

int main()
{
    Car myCar;
    cout << "汽车在路上行驶……" << endl;
    system("pause");
    return 0;
}
