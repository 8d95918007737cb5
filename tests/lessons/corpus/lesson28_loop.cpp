// 第二十八课：循环中的对象
// 循环体内定义的对象，每一轮都重新构造一次，这一轮结束时就析构
#include <iostream>
using namespace std;

class Ball
{
    int round;
public:
    Ball(int r) : round(r) { cout << "第 " << round << " 轮：拿出一个球" << endl; }
    ~Ball() { cout << "第 " << round << " 轮：收回这个球" << endl; }
    void kick() { cout << "第 " << round << " 轮：踢球！" << endl; }
};

int main()
{
    for (int i = 1; i <= 3; i++)
    {
        // Each round builds a fresh b numbered i, and it is destroyed before the next round builds
        // another, so the lines interleave.
        Ball b(i);
        b.kick();
    }   // 每一轮走到这里，b 都会被析构
    cout << "循环结束" << endl;
    system("pause");
    return 0;
}
