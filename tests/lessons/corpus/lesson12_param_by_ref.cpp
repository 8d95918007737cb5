// 第十二课：按引用传递参数
// 引用只是实参的别名，不会产生新的对象，所以没有额外的构造和析构
#include <iostream>
using namespace std;

class Card
{
    int number;
public:
    Card(int n) : number(n) { cout << "办卡 " << number << endl; }
    Card(const Card &c) : number(c.number) { cout << "复制卡 " << number << endl; }
    ~Card() { cout << "注销卡 " << number << endl; }
    int getNumber() const { return number; }
};

// c is a const reference to the caller's card itself, so this call prints no "复制卡" or "注销卡" line
// and cannot change the card.
void showByRef(const Card &c)
{
    cout << "按引用：卡号 " << c.getNumber() << endl;
}

// Here c is a separate Card copied from the argument, with the same number 1001, so the two extra
// lines also print 1001.
void showByValue(Card c)
{
    cout << "按值：卡号 " << c.getNumber() << endl;
}

int main()
{
    Card card(1001);
    cout << "== 按引用传递 ==" << endl;
    showByRef(card);
    cout << "== 按值传递 ==" << endl;
    showByValue(card);   // 会多出一次“复制卡”和一次“注销卡”
    // 形参 c 何时销毁（函数返回时，还是这条语句结束时）由编译器决定，这里输出相同
    cout << "== 结束 ==" << endl;
    system("pause");
    return 0;
}
