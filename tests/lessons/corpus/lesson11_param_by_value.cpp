// 第十一课：按值传递参数
// 按值传参时，形参是实参的一个副本，由拷贝构造函数创建
#include <iostream>
#include <string>
using namespace std;

class Ticket
{
    string movie;
public:
    Ticket(string m) : movie(m) { cout << "买票：" << movie << endl; }
    Ticket(const Ticket &t) : movie(t.movie) { cout << "复印票：" << movie << endl; }
    ~Ticket() { cout << "撕掉票：" << movie << endl; }
    string getMovie() const { return movie; }
};

void check(Ticket t)   // 形参 t 是实参的副本
{
    cout << "检票：" << t.getMovie() << endl;
}

int main()
{
    Ticket t1("流浪地球");
    cout << "---- 调用 check 之前 ----" << endl;
    check(t1);
    // 说明：形参 t 是在函数返回时就销毁，还是在整条语句 check(t1); 结束时才销毁，
    // C++ 标准规定由编译器决定（实现定义）。本例中这条语句里没有别的操作，两种情况输出一样。
    cout << "---- 调用 check 之后 ----" << endl;
    system("pause");
    return 0;
}
