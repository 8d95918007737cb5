// 第二十四课：函数中的静态局部对象
// 静态局部对象在第一次执行到它的定义时构造，只构造一次，程序结束时才析构
#include <iostream>
using namespace std;

class Counter
{
    int n;
public:
    Counter() : n(0) { cout << "Counter 构造（只会出现一次）" << endl; }
    // Runs after main returns, so it reports the final total of 2.
    ~Counter() { cout << "Counter 析构，一共计数 " << n << " 次" << endl; }
    void add() { n++; }
    int get() const { return n; }
};

void visit()
{
    // The second call reuses this same c, so get() returns 1 and then 2.
    static Counter c;   // 静态局部对象
    c.add();
    cout << "第 " << c.get() << " 次调用 visit" << endl;
}

int main()
{
    cout << "main 开始，还没有调用 visit" << endl;
    visit();
    visit();
    cout << "main 结束" << endl;
    system("pause");
    return 0;
}
