// 第十八课：用 new 创建、用 delete 销毁的对象
// 堆上的对象不会自动销毁，它什么时候结束由程序员决定
#include <iostream>
using namespace std;

class Lamp
{
    int no;
public:
    Lamp(int n) : no(n) { cout << no << " 号台灯 被创建（开灯）" << endl; }
    ~Lamp() { cout << no << " 号台灯 被销毁（关灯）" << endl; }
};

void work()
{
    Lamp *p = new Lamp(2);   // 在堆上创建
    cout << "在台灯下学习……" << endl;
    delete p;                // 必须手动 delete，否则对象永远不会析构（内存泄漏）
    cout << "work 结束" << endl;
}

int main()
{
    // desk is on the stack, so it is destroyed when main returns, after lamps 2 and 3 have already
    // been deleted.
    Lamp desk(1);            // 栈上的对象
    work();
    Lamp *q = new Lamp(3);
    cout << "q 指向的台灯一直亮着，直到 delete" << endl;
    delete q;
    // Setting q to NULL after delete keeps it from pointing at the destroyed lamp.
    q = NULL;
    system("pause");
    return 0;
}
